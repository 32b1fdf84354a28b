# The layers below, named directly so that this library links even while a
# layer between is still empty.
foreach(dep basic support)
  if(TARGET ${dep})
    target_link_libraries(rewrite PUBLIC ${dep})
  endif()
endforeach()
