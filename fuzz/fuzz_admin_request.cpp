// Raw bytes from a LAN client into the admin server, over a real loopback
// socket: whatever arrives, the server answers or closes, never crashes, and
// the application state is only touched on the UI thread.
#include "admin_server.h"
#include "clock.h"
#include "fake_host.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace {
QCoreApplication *g_app;
FakeHost *g_host;
AdminServer *g_server;
SystemClock g_clock;
QTemporaryDir *g_media;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    g_app = new QCoreApplication(*argc, *argv);
    g_media = new QTemporaryDir;
    g_host = new FakeHost;
    g_host->m_mediaPath = g_media->path();
    AdminServer::Limits limits;
    limits.headerTimeout = std::chrono::milliseconds(300);
    limits.bodyChunkTimeout = std::chrono::milliseconds(300);
    limits.writeTimeout = std::chrono::milliseconds(300);
    limits.drainTimeout = std::chrono::milliseconds(100);
    limits.pinBaseDelay = std::chrono::milliseconds(1);
    limits.pinMaxDelay = std::chrono::milliseconds(2);
    g_server = new AdminServer(*g_host, g_clock, 40765, limits);
    g_server->start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(g_server->port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return 0;
    }
    std::atomic<bool> done{false};
    std::thread client([&] {
        size_t sent = 0;
        while (sent < size) {
            const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += size_t(n);
        }
        ::shutdown(fd, SHUT_WR);
        char buf[65536];
        while (::recv(fd, buf, sizeof buf, 0) > 0) {
        }
        done = true;
    });
    // The server hops to this (UI) thread for every state access.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    client.join();
    ::close(fd);
    return 0;
}
