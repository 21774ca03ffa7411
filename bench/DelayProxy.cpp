// A TCP proxy for the benchmark that makes a database on this machine answer as one across a
// network: every piece of data waits a fixed time in each direction before it is passed on,
// in its order, so that each round trip costs twice that time.
//   orvandis-delay-proxy --to SOCKET|HOST:PORT [--delay-us N] --port-file FILE [--control]
// It listens on 127.0.0.1 at a free port, which it writes to FILE once it accepts, and forwards
// each connection to the server's Unix socket (a path) or TCP address until it is stopped.
// With --control the tests play a bad network with it: it numbers the connections it accepts
// from 1 and prints each number on stdout, and takes commands on stdin, one a line: "stall"
// holds back everything in both directions, on the connections open and those to come, as a
// network that swallows every packet; "stall new" does so for the connections to come only (a
// server whose logins stall while the sessions it has go on); "go" passes everything on again;
// "cut N" ends connection N at once, as a server's idle timeout or a broken line does. It ends
// when stdin closes.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSaveFile>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Whether the network swallows everything now ("stall" until "go"), or everything of the
// connections from a number on ("stall new").
std::mutex stallMutex;
std::condition_variable stallEnded;
bool stalled = false;
int stalledFrom = 0;
// The connections accepted so far.
std::atomic<int> accepted{0};

void waitWhileStalled(int number) {
    std::unique_lock lock(stallMutex);
    stallEnded.wait(lock,
                    [number] { return !stalled && (stalledFrom == 0 || number < stalledFrom); });
}

void setStalled(bool stall, bool newOnly = false) {
    {
        const std::lock_guard lock(stallMutex);
        stalled = stall && !newOnly;
        stalledFrom = stall && newOnly ? accepted + 1 : 0;
    }
    stallEnded.notify_all();
}

// The open connections by number, each with its two sockets.
std::mutex connectionsMutex;
std::map<int, std::pair<int, int>> connections;

void cut(int number) {
    const std::lock_guard lock(connectionsMutex);
    const auto it = connections.find(number);
    if (it == connections.end())
        return;
    ::shutdown(it->second.first, SHUT_RDWR);
    ::shutdown(it->second.second, SHUT_RDWR);
}

int connectUpstream(const std::string& target) {
    if (!target.empty() && target.front() == '/') {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (target.size() >= sizeof address.sun_path)
            return -1;
        target.copy(address.sun_path, target.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    const std::size_t colon = target.rfind(':');
    if (colon == std::string::npos)
        return -1;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(target.substr(0, colon).c_str(), target.substr(colon + 1).c_str(), &hints,
                      &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= std::size_t(sent);
    }
    return true;
}

// One direction of a connection: what is read from `from` is written to `to` once its time has
// come. An empty piece stands for the end of the data.
class DelayedPipe {
public:
    DelayedPipe(int number, int from, int to, Clock::duration delay)
        : number_(number), from_(from), to_(to), delay_(delay) {}

    void run() {
        std::thread writer([this] { write(); });
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            const ssize_t got = ::recv(from_, buffer.data(), buffer.size(), 0);
            push(got > 0 ? std::string(buffer.data(), std::size_t(got)) : std::string());
            if (got <= 0)
                break;
        }
        writer.join();
    }

private:
    struct Piece {
        Clock::time_point due;
        std::string bytes;
    };

    void push(std::string bytes) {
        {
            const std::lock_guard lock(mutex_);
            pieces_.push_back({Clock::now() + delay_, std::move(bytes)});
        }
        ready_.notify_one();
    }

    void write() {
        for (;;) {
            Piece piece;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !pieces_.empty(); });
                piece = std::move(pieces_.front());
                pieces_.pop_front();
            }
            std::this_thread::sleep_until(piece.due);
            waitWhileStalled(number_);
            if (piece.bytes.empty() || !sendAll(to_, piece.bytes.data(), piece.bytes.size())) {
                ::shutdown(to_, SHUT_WR);
                ::shutdown(from_, SHUT_RD);
                return;
            }
        }
    }

    int number_;
    int from_;
    int to_;
    Clock::duration delay_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Piece> pieces_;
};

void serve(int number, int client, const std::string& target, Clock::duration delay) {
    const int server = connectUpstream(target);
    if (server < 0) {
        std::fprintf(stderr, "Keine Verbindung zu %s\n", target.c_str());
        ::close(client);
        return;
    }
    const int noDelay = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    {
        const std::lock_guard lock(connectionsMutex);
        connections[number] = {client, server};
    }
    DelayedPipe up(number, client, server, delay);
    DelayedPipe down(number, server, client, delay);
    std::thread upThread([&up] { up.run(); });
    down.run();
    upThread.join();
    {
        const std::lock_guard lock(connectionsMutex);
        connections.erase(number);
    }
    ::close(server);
    ::close(client);
}

// Reads the commands of --control from stdin; when it closes, its controller is gone and the
// proxy ends.
void control() {
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        const std::string command(line);
        if (command.rfind("stall new", 0) == 0)
            setStalled(true, true);
        else if (command.rfind("stall", 0) == 0)
            setStalled(true);
        else if (command.rfind("go", 0) == 0)
            setStalled(false);
        else if (command.rfind("cut ", 0) == 0)
            cut(std::atoi(line + 4));
    }
    std::_Exit(0);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "TCP-Stellvertreter, der jede Richtung um eine feste Zeit verzögert (für scripts/bench)."));
    parser.addHelpOption();
    const QCommandLineOption toOption(
        QStringLiteral("to"), QStringLiteral("Unix-Socket (Pfad) oder HOST:PORT des Servers."),
        QStringLiteral("ziel"));
    const QCommandLineOption delayOption(QStringLiteral("delay-us"),
                                         QStringLiteral("Verzögerung je Richtung in µs."),
                                         QStringLiteral("µs"), QStringLiteral("250"));
    const QCommandLineOption portFileOption(
        QStringLiteral("port-file"), QStringLiteral("Datei, in die der Port geschrieben wird."),
        QStringLiteral("datei"));
    const QCommandLineOption controlOption(
        QStringLiteral("control"),
        QStringLiteral(
            "Befehle auf stdin: stall, stall new, go, cut N; Verbindungsnummern auf stdout."));
    parser.addOptions({toOption, delayOption, portFileOption, controlOption});
    parser.process(app);
    bool delayOk = false;
    const int delayUs = parser.value(delayOption).toInt(&delayOk);
    if (!parser.isSet(toOption) || !parser.isSet(portFileOption) || !delayOk || delayUs < 0)
        parser.showHelp(2);

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("orvandis-delay-proxy");
        return 1;
    }
    QSaveFile portFile(parser.value(portFileOption));
    if (!portFile.open(QIODevice::WriteOnly) ||
        portFile.write(QByteArray::number(ntohs(address.sin_port)) + '\n') < 0 ||
        !portFile.commit()) {
        std::fprintf(stderr, "Die Portdatei kann nicht geschrieben werden.\n");
        return 1;
    }
    const std::string target = parser.value(toOption).toStdString();
    const auto delay = std::chrono::microseconds(delayUs);
    const bool controlled = parser.isSet(controlOption);
    if (controlled)
        std::thread(control).detach();
    for (int number = 1;; ++number) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            continue;
        accepted = number;
        if (controlled) {
            std::printf("%d\n", number);
            std::fflush(stdout);
        }
        std::thread([number, client, target, delay] {
            serve(number, client, target, delay);
        }).detach();
    }
}
