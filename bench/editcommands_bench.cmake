target_link_libraries(${name} PRIVATE corvantis_editor_ui corvantis_editor corvantis_asmedit
                      corvantis_platform_ui corvantis_platform Qt6::Widgets Qt6::Test)
