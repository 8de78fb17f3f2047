target_link_libraries(${name} PRIVATE corvantis_platform_ui corvantis_platform Qt6::Widgets
    Qt6::PrintSupport)
