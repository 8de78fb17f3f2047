target_link_libraries(${name} PRIVATE corvantis_asmedit_ui corvantis_asmedit corvantis_test_support
                      corvantis_asm Qt6::Widgets)
