target_link_libraries(${name} PRIVATE corvantis_disasm_ui corvantis_disasm corvantis_test_support
                      corvantis_shell_ui corvantis_shell corvantis_platform Qt6::Widgets)
