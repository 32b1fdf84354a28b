// Lines of the shapes real code breaks most, for a search to lay out.
#include <map>

// Input text for the cross-check of the line search, which hands this file to the layout program
// and expects at least 20 reports of a plain search from it, so shortening or dropping long lines
// can take it below that count. It gathers template heads, default arguments, chained calls,
// nested conditionals, lambdas and braced lists; the functions do not call one another. The
// __FILE__ here expands to the file that uses the macro.
#define REGISTER_HANDLER(kind, handler_function, priority_level) \
  ::registry::Registry::Global()->Add(kind, handler_function, priority_level, __FILE__)

namespace sample {

template <typename KeyType, typename ValueType, typename CompareType, typename AllocatorType>
class OrderedTable : public internal::TableBase<KeyType, ValueType, CompareType, AllocatorType> {
 public:
  template <typename InputIterator, typename = typename std::enable_if<IsIterator<InputIterator>::value>::type>
  OrderedTable(InputIterator first, InputIterator last, const CompareType& compare = CompareType(), const AllocatorType& alloc = AllocatorType());

  std::pair<iterator, bool> insert_with_hint(const_iterator position, const KeyType& key, ValueType&& value);

  // && binds tighter than ?:, so both std tests form the else branch: a comparator that has a
  // preference decides alone, otherwise the key must be arithmetic and ordered by std::less. With
  // no preference, an int key under std::less<int> gives true and a std::string key gives false.
  static constexpr bool kUsesLinearSearch = HasLinearSearchPreference<CompareType>::value ? PrefersLinearSearch<CompareType>::value : std::is_arithmetic<KeyType>::value && std::is_same<std::less<KeyType>, CompareType>::value;
};

inline TableStatistics ComputeStatistics(const TableSnapshot& snapshot, int bucket_count, bool include_empty_buckets) {
  TableStatistics result = Accumulate(snapshot.begin(), snapshot.end(), TableStatistics(), [&](TableStatistics sum, const Bucket& bucket) { return sum.Add(bucket, include_empty_buckets); });
  LOG(INFO) << "computed statistics for " << snapshot.size() << " entries in " << bucket_count << " buckets, average load " << result.AverageLoad();
  return result.WithLabel(snapshot.name() + std::string("/") + std::to_string(bucket_count)).WithOwner(snapshot.owner()).Finish();
}

const char* DescribeSupport(Support support) {
  // The conditionals nest to the right and are tested in order, so a value outside the three named
  // ones ends at "unknown".
  return support == Support::kNone ? "not supported" : support == Support::kPartial ? "supported with restrictions" : support == Support::kFull ? "fully supported" : "unknown";
}

void Configure(Options* options) {
  options->set_values({{"first_option_name", 1}, {"second_option_name", 2}, {"third_option_name", 3}, {"fourth", 4}});
  CHECK(options->valid() && options->size() > kMinimumSize && options->size() < kMaximumSize) << "invalid options: " << options->DebugString();
  auto callback = std::make_unique<Callback>(/*retry=*/true, /*timeout_ms=*/options->timeout_ms(), std::move(options->handler()));
  result_ = reinterpret_cast<const unsigned char*>(registry->LookupSymbolAddress(options->symbol_name(), options->symbol_version()));
}

}  // namespace sample

namespace more {

template <class ResultType, class Visitor, class FirstIndices, class SecondIndices>
struct DispatchTable;

bool FindEntry(const char* name, const char* version, int entry_kind, EntryInfo* info_out) const;

void Run() {
  const int kPrimes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101};
  std::string message = "the first part of a message that is long, " + std::string(name) + " and the second part of it, " + suffix;
  // The capture moves request into the closure; mutable lets the body move it out again, since
  // captures are const otherwise.
  scheduler->Schedule(absl::Now() + absl::Seconds(5), [this, request = std::move(request)]() mutable { HandleRequest(std::move(request)); }, Priority::kHigh);
  return builder.SetName(name).SetTimeout(absl::Seconds(30)).SetRetries(kDefaultRetries).AddLabel("kind", kind).Build();
}

}  // namespace more
