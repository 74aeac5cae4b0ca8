# End-to-end runs of the real program: each script starts `quillet` on its own X server
# (Xvfb) and drives it from outside through the accessibility bus (AT-SPI), as a screen
# reader's user would. See e2e/quillet_e2e.py.
function(quillet_e2e_test name script)
    add_test(NAME ${name}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run.sh ${script}
                     $<TARGET_FILE:quillet> $<TARGET_FILE:quillet-db>)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS e2e)
endfunction()

quillet_e2e_test(e2e_harness_windows test_harness_windows.py)
quillet_e2e_test(e2e_startup_failure test_startup_failure.py)
quillet_e2e_test(e2e_settings_run test_settings_run.py)
quillet_e2e_test(e2e_command_line test_command_line.py)
quillet_e2e_test(e2e_lending_round test_lending_round.py)
quillet_e2e_test(e2e_jet4_takeover test_jet4_takeover.py)
