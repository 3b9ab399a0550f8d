# SPDX-License-Identifier: GPL-3.0-or-later
# Read by CTest after the discovered tests: the sound tests get the label
# "sound" beside their level (a list cannot pass through gtest_discover_tests'
# PROPERTIES in this CMake).
foreach(level unit integration e2e)
  foreach(name IN LISTS quorin_${level}_sound_tests)
    set_tests_properties("${name}" PROPERTIES LABELS "${level};sound")
  endforeach()
endforeach()
