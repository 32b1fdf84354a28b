//===- ThreadLocal.cpp - Per-thread pointer slots -------------------------===//

#include "support/ThreadLocal.h"

using namespace oxil::sys;

ThreadLocalImpl::ThreadLocalImpl() {
  // A failure leaves an unusable key; nothing here can report it.
  (void)pthread_key_create(&Key, nullptr);
}

ThreadLocalImpl::~ThreadLocalImpl() { (void)pthread_key_delete(Key); }

void ThreadLocalImpl::setInstance(const void *Ptr) {
  (void)pthread_setspecific(Key, Ptr);
}

void *ThreadLocalImpl::getInstance() { return pthread_getspecific(Key); }

void ThreadLocalImpl::removeInstance() { setInstance(nullptr); }
