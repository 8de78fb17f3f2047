/*
 * Publishes the simulator's server methods on the D-Bus session bus and forwards each call to the
 * Server. set_enabled exports the object and takes the service name, or withdraws both, and it
 * reports why enabling failed. Every slot first passes caller_allowed, which admits direct calls
 * and bus callers running as the same user, and caches that verdict for each bus name. The
 * register getters share one helper that passes a fixed method id to the server. dispatch reaches
 * any method by id, and both paths to z80int post the interrupt to the message loop rather than
 * run it inside the call.
 */
#include "views/dbus_server.h"

#include "views/server.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QTimer>
#include <vector>
#include <unistd.h>

namespace views {

DbusServer::DbusServer(Server& server, QObject* parent) : QObject(parent), m_server(server) {}

DbusServer::~DbusServer()
{
    // Withdraws the object and the name so the bus holds nothing that points at a destroyed
    // object.
    set_enabled(false);
}

bool DbusServer::set_enabled(bool on)
{
    // Asking for the state already held succeeds without touching the bus.
    if (on == m_enabled) return true;
    if (!on) {
        m_bus.unregisterObject(QLatin1String(object_path));
        m_bus.unregisterService(QLatin1String(service_name));
        m_enabled = false;
        return true;
    }
    // The connection is fetched only here, so the program joins the bus only on the first
    // enabling.
    m_bus = QDBusConnection::sessionBus();   // never the system bus
    if (!m_bus.isConnected()) {
        m_error = QStringLiteral("There is no D-Bus session bus to serve on.");
        return false;
    }
    // ExportAllSlots publishes every public slot, the getters and dispatch alike, as bus methods.
    if (!m_bus.registerObject(QLatin1String(object_path), this, QDBusConnection::ExportAllSlots)) {
        m_error =
            QStringLiteral("The object %1 is served already.").arg(QLatin1String(object_path));
        return false;
    }
    if (!m_bus.registerService(QLatin1String(service_name))) {
        // The object is withdrawn again when the name is refused, so a failed enabling leaves
        // nothing exported.
        m_bus.unregisterObject(QLatin1String(object_path));
        m_error = QStringLiteral(
                      "Another program holds the name %1 on the session bus "
                      "(another Z80 Corvantis, perhaps).")
                      .arg(QLatin1String(service_name));
        return false;
    }
    m_error.clear();
    m_enabled = true;
    return true;
}

bool DbusServer::caller_allowed()
{
    // A call made directly from C++ rather than over the bus is always admitted.
    if (!calledFromDBus()) return true;
    const QString sender = message().service();
    // Keyed by the caller's unique bus name, so the bus daemon is asked about each caller once.
    auto known = m_callers.constFind(sender);
    bool allowed = false;
    if (known != m_callers.constEnd()) {
        allowed = *known;
    } else {
        // The bus daemon vouches for the caller's user; a bus that cannot tell is refused.
        const QDBusReply<uint> uid = connection().interface()->serviceUid(sender);
        // An invalid reply counts as refusal, as does any user id differing from this process's.
        allowed = uid.isValid() && uid.value() == static_cast<uint>(::getuid());
        m_callers.insert(sender, allowed);
    }
    // Once an error reply is sent, the bus answers with the error and the value returned by the
    // slot is not delivered.
    if (!allowed)
        sendErrorReply(QDBusError::AccessDenied,
                       QStringLiteral("Only programs of the same user may call the server."));
    return allowed;
}

int DbusServer::getmem(int address)
{
    // -1 is returned when the caller is refused.
    return caller_allowed() ? m_server.getmem(address) : -1;
}
void DbusServer::setmem(int address, int vl)
{
    if (caller_allowed()) m_server.setmem(address, vl);
}
int DbusServer::getio(int address)
{
    return caller_allowed() ? m_server.getio(address) : -1;
}
void DbusServer::setio(int address, int vl)
{
    if (caller_allowed()) m_server.setio(address, vl);
}
void DbusServer::z80nmi()
{
    if (caller_allowed()) m_server.z80nmi();
}
void DbusServer::z80int()
{
    if (caller_allowed()) post_int();
}

void DbusServer::post_int()
{
    // In mode 0 or 2 the INT asks the user for the device's answer: the prompt opens
    // from the message loop, so the caller is answered at once.
    QTimer::singleShot(0, this, [this] { m_server.z80int(); });
}
void DbusServer::z80reset()
{
    if (caller_allowed()) m_server.z80reset();
}
int DbusServer::gethalt()
{
    // Refused callers get 0, like the other numeric getters below, but the memory and port getters
    // give -1.
    return caller_allowed() ? m_server.gethalt() : 0;
}
QString DbusServer::getinst()
{
    return caller_allowed() ? QString::fromStdString(m_server.getinst()) : QString();
}
QString DbusServer::getcrystal()
{
    return caller_allowed() ? QString::fromStdString(m_server.getcrystal()) : QString();
}
int DbusServer::getclockcycles()
{
    return caller_allowed() ? m_server.getclockcycles() : 0;
}
// Every register getter below goes through here with its own fixed method id, so all of them share
// one access check.
int DbusServer::reg(int method)
{
    return caller_allowed() ? m_server.get_register(method) : 0;
}
int DbusServer::geta()
{
    return reg(11);
}
int DbusServer::getf()
{
    return reg(12);
}
int DbusServer::getb()
{
    return reg(13);
}
int DbusServer::getc()
{
    return reg(14);
}
int DbusServer::getd()
{
    return reg(15);
}
int DbusServer::gete()
{
    return reg(16);
}
int DbusServer::geth()
{
    return reg(17);
}
int DbusServer::getl()
{
    return reg(18);
}
int DbusServer::getix()
{
    return reg(19);
}
int DbusServer::getiy()
{
    return reg(20);
}
int DbusServer::getsp()
{
    return reg(21);
}
int DbusServer::getpc()
{
    return reg(22);
}
int DbusServer::geti()
{
    return reg(23);
}
int DbusServer::getr()
{
    return reg(24);
}
int DbusServer::geta1()
{
    return reg(25);
}
int DbusServer::getf1()
{
    return reg(26);
}
int DbusServer::getb1()
{
    return reg(27);
}
int DbusServer::getc1()
{
    return reg(28);
}
int DbusServer::getd1()
{
    return reg(29);
}
int DbusServer::gete1()
{
    return reg(30);
}
int DbusServer::geth1()
{
    return reg(31);
}
int DbusServer::getl1()
{
    return reg(32);
}

QDBusVariant DbusServer::dispatch(int id, const QList<int>& args)
{
    if (!caller_allowed()) return QDBusVariant(0);
    // The id is looked up by name on each call; z80int without arguments takes the same posted
    // path as the z80int slot instead of running inside the call.
    if (id == server_dispid(std::string_view("z80int")) && args.isEmpty()) {
        post_int();
        return QDBusVariant(0);
    }
    // The bus integers are copied into the vector form the server's invoke takes.
    const std::vector<std::int32_t> a(args.begin(), args.end());
    const ServerAnswer r = m_server.invoke(id, a);
    // Unknown ids and wrong argument counts become bus errors; any other answer without text or
    // number returns 0.
    switch (r.kind) {
    case ServerAnswer::Kind::unknown_method:
        sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No method has this id."));
        return QDBusVariant(0);
    case ServerAnswer::Kind::bad_arguments:
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("Wrong number of arguments."));
        return QDBusVariant(0);
    case ServerAnswer::Kind::text: return QDBusVariant(QString::fromStdString(r.text));
    case ServerAnswer::Kind::number: return QDBusVariant(r.number);
    default: return QDBusVariant(0);
    }
}

}   // namespace views
