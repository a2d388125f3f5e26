# Read by ctest before the tests run (TEST_INCLUDE_FILES): the programs and
# the tests choose their language from LANGUAGE first (QLocale's uiLanguages),
# so English here holds for every test, whatever the machine's locale.
set(ENV{LANGUAGE} "en")
