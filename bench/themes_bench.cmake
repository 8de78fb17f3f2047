target_link_libraries(${name} PRIVATE corvantis_test_support corvantis_services_ui
    corvantis_debug_ui corvantis_basicedit_ui corvantis_views_ui corvantis_asmedit_ui
    corvantis_disasm_ui corvantis_shell_ui corvantis_shell corvantis_look corvantis_platform
    Qt6::Widgets)
