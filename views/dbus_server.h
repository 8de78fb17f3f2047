#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

namespace views {

class Server;

// The server's 33 methods for other programs of the same user, on the session bus
// only, and only while enabled. Calls arrive through the message loop, so they run
// between instructions or in a run's yields, never inside a module call. z80int is
// answered at once and carried out from the message loop afterwards.
class DbusServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.z80corvantis.server")
public:
    static constexpr const char* service_name = "org.z80corvantis.Simulator";
    static constexpr const char* object_path = "/server";

    // The program joins the session bus only when the server is first enabled.
    explicit DbusServer(Server& server, QObject* parent = nullptr);
    ~DbusServer() override;

    // Exports the object and takes the name, or withdraws both. False when the bus is
    // not there or the name is taken: the server then stays withdrawn.
    bool set_enabled(bool on);
    bool enabled() const { return m_enabled; }
    // Why the last enabling failed, for the user.
    const QString& last_error() const { return m_error; }

public slots:
    int getmem(int address);
    void setmem(int address, int vl);
    int getio(int address);
    void setio(int address, int vl);
    void z80nmi();
    void z80int();
    void z80reset();
    int gethalt();
    QString getinst();
    QString getcrystal();
    int getclockcycles();
    int geta();
    int getf();
    int getb();
    int getc();
    int getd();
    int gete();
    int geth();
    int getl();
    int getix();
    int getiy();
    int getsp();
    int getpc();
    int geti();
    int getr();
    int geta1();
    int getf1();
    int getb1();
    int getc1();
    int getd1();
    int gete1();
    int geth1();
    int getl1();
    // Any of the 33 by its dispatch id; a method without a result answers 0.
    QDBusVariant dispatch(int id, const QList<int>& args);

private:
    bool caller_allowed();
    void post_int();
    int reg(int method);

    Server& m_server;
    QDBusConnection m_bus{QString()};
    bool m_enabled = false;
    QString m_error;
    QHash<QString, bool> m_callers;   // unique bus names are never reused
};

}   // namespace views
