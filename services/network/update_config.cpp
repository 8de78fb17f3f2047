#include "services/network/update_config.h"

namespace services {

namespace {

QUrl https_url(const NetConfig& config, const QString& path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(config.update_host);
    if (config.https_port != 443) url.setPort(config.https_port);
    url.setPath(path);
    return url;
}

}   // namespace

NetConfig built_net_config()
{
    NetConfig config;
    config.update_host = QStringLiteral(CORVANTIS_UPDATE_HOST);
    config.site_name = QStringLiteral(CORVANTIS_SITE_NAME);
    return config;
}

QUrl download_page_url(const NetConfig& config)
{
    return https_url(config, QStringLiteral("/downloadspage.php"));
}

QUrl bug_report_page_url(const NetConfig& config)
{
    return https_url(config, QStringLiteral("/bugreport.html"));
}

}   // namespace services
