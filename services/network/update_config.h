#pragma once

#include <QString>
#include <QUrl>

// Where the update check and the bug report go. The host and the site name are
// fixed when the program is built; a build that names none goes to a reserved
// name that no one can own, so nothing leaves for a host the project does not
// control. Tests give a loopback server's host and ports.
namespace services {

struct NetConfig {
    QString update_host;        // the version page, the download page, the bug report page
    QString site_name;          // shown in the bug report's status texts
    quint16 http_port = 80;     // the update check's plain request
    quint16 https_port = 443;   // the download page and the bug report
};

// The values the program was built with.
NetConfig built_net_config();

// Said instead of blaming the connection when the build names no host.
inline const QString no_host_reason = QStringLiteral("no web host is configured in this build");
// False for no host and for a name under the reserved ".invalid", which never resolves.
bool host_configured(const NetConfig& config);

// https://<update_host>/downloadspage.php
QUrl download_page_url(const NetConfig& config);
// https://<update_host>/bugreport.html
QUrl bug_report_page_url(const NetConfig& config);

}   // namespace services
