target_link_libraries(${name} PRIVATE corvantis_test_support corvantis_views corvantis_shell_ui
    corvantis_shell corvantis_platform Qt6::DBus Qt6::Widgets)
