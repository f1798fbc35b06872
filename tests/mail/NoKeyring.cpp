#include <QByteArray>
#include <QtGlobal>

namespace {

// These tests run without a desktop keyring, whatever the machine offers:
// the passwords they type must never reach the keyring of whoever runs them,
// and the editor must then keep passwords for the run only. The session bus,
// through which the keyring is reached, is pointed at nothing before anything
// can connect to it. (mail_keyring_tests runs with a keyring of its own.)
const bool g_noSessionBus = [] {
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=/nonexistent/quillery-tests/bus"));
    return true;
}();

} // namespace
