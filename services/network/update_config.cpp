/*
 * Builds the network settings from the build's defines, tells whether the host may be used at all,
 * and forms the HTTPS addresses of pages on that host.
 */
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

bool host_configured(const NetConfig& config)
{
    // Trimmed first, so a padded reserved name is still refused, and all comparisons ignore case.
    const QString host = config.update_host.trimmed();
    return !host.isEmpty() && host.compare(QStringLiteral("invalid"), Qt::CaseInsensitive) != 0
           && !host.endsWith(QStringLiteral(".invalid"), Qt::CaseInsensitive)
           && !host.endsWith(QStringLiteral(".invalid."), Qt::CaseInsensitive);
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
