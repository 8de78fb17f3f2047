target_link_libraries(${name} PRIVATE corvantis_basicedit_ui corvantis_basicedit corvantis_asmedit_ui
                      corvantis_asmedit corvantis_test_support corvantis_shell_ui corvantis_shell
                      corvantis_platform_ui corvantis_platform corvantis_basic corvantis_asm
                      Qt6::Widgets Qt6::Test)
