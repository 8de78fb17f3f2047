target_link_libraries(${name} PRIVATE corvantis_asmedit_ui corvantis_asmedit corvantis_test_support
                      corvantis_views_ui corvantis_views corvantis_shell_ui corvantis_shell
                      corvantis_platform corvantis_asm Qt6::Widgets Qt6::Test)
