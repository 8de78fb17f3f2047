target_link_libraries(${name} PRIVATE corvantis_test_support corvantis_services_ui
    corvantis_services corvantis_asmedit_ui corvantis_views_ui corvantis_shell_ui corvantis_shell
    corvantis_platform Qt6::Widgets)
