# Read by ctest once the suite's tests are listed (TEST_INCLUDE_FILES, after the list that
# gtest_discover_tests writes). ctest -j starts the tests of the highest COST first; without
# the timings of an earlier run, as in a fresh clone, the long ones would start wherever they
# stand in the list and could be left running alone at the end on two cores. The costs are
# rough seconds of the debug build on two cores; the first pattern that matches counts.
set(patterns "^CrashConsistency\\." "^(Workshops/(BalanceModelTest|IncomeModelTest)\\.|Goals\\.AClaimOrAPurchase)" "^(Soak|FiuFailures|LaunchFaults|ImportKills|RebuildCut)\\."
  "^(CommandLine|DeliveryAndSaleTest|Balance)\\.")
set(costs 30 15 8 3)
foreach(test IN LISTS spoolhaven_tests_TESTS)
  foreach(pattern cost IN ZIP_LISTS patterns costs)
    if(test MATCHES "${pattern}")
      set_tests_properties("${test}" PROPERTIES COST ${cost})
      break()
    endif()
  endforeach()
endforeach()
