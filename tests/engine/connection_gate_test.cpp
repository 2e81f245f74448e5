// The gate every connection of the engine goes through: a SOCKS5 client (as the engine is) asks
// for hosts; the gate judges them by the policy and carries what it allows, straight or through
// the machine's proxy.
#include "engine/connection_gate.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>

#include "policy/navigation_policy.h"
#include "settings/group_lists.h"

namespace tarn {
namespace {

int listenOn(const char* address, std::uint16_t* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &where.sin_addr);
    socklen_t length = sizeof where;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(fd, 8) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length))
        return -1;
    *port = ntohs(where.sin_port);
    return fd;
}

std::string readSome(int fd) {
    std::array<char, 4096> buffer{};
    const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
    return got > 0 ? std::string(buffer.data(), static_cast<size_t>(got)) : std::string();
}

void sendText(int fd, std::string_view text) {
    ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), ssize_t(text.size()));
}

// A server on `address` that takes connections one at a time. A plain one answers each line it
// reads with "echo: " and the line; a proxy first reads a CONNECT request, keeps it in
// `request` and answers it with `answer` before it echoes.
class Server {
  public:
    explicit Server(const char* address, std::string answer = {})
        : answer_(std::move(answer)), fd_(listenOn(address, &port)) {
        if (fd_ >= 0)
            thread_ = std::thread([this] { run(); });
    }
    ~Server() {
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        ::close(fd_);
    }

    std::uint16_t port = 0;
    std::atomic<int> connections{0};
    std::string request;  // read only once a reply to the client shows it complete

  private:
    void run() {
        for (int client; (client = ::accept(fd_, nullptr, nullptr)) >= 0; ::close(client)) {
            ++connections;
            if (!answer_.empty()) {
                while (!request.ends_with("\r\n\r\n")) {
                    const std::string part = readSome(client);
                    if (part.empty())
                        break;
                    request += part;
                }
                ::send(client, answer_.data(), answer_.size(), MSG_NOSIGNAL);
            }
            for (std::string line; !(line = readSome(client)).empty();) {
                const std::string echoed = "echo: " + line;
                ::send(client, echoed.data(), echoed.size(), MSG_NOSIGNAL);
            }
        }
    }

    std::string answer_;
    int fd_;
    std::thread thread_;
};

// The engine's side: greets the gate and asks for `host`:`port` by name, or with `command`.
class Client {
  public:
    explicit Client(std::uint16_t gate) : fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(gate);
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const timeval wait{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
    }
    ~Client() { ::close(fd); }

    // The gate's answer to the greeting offering `methods`: the method it chose.
    int greet(std::string_view methods = std::string_view("\0", 1)) {
        std::string hello{5, static_cast<char>(methods.size())};
        hello += methods;
        ::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL);
        const std::string answer = readSome(fd);
        return answer.size() == 2 ? static_cast<unsigned char>(answer[1]) : -1;
    }
    // The reply code to a request for a host by name, or -1 for no proper reply.
    int ask(std::string_view host, std::uint16_t port, char command = 1) {
        if (greet() != 0)
            return -1;
        std::string request{5, command, 0, 3, static_cast<char>(host.size())};
        request += host;
        request += static_cast<char>(port >> 8);
        request += static_cast<char>(port & 0xff);
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        const std::string answer = readSome(fd);
        return answer.size() == 10 ? static_cast<unsigned char>(answer[1]) : -1;
    }

    int fd;
    bool connected = false;
};

std::shared_ptr<const PolicySlot> excluding(std::vector<std::string> entries) {
    GroupLists lists;
    lists.ExclusionList = std::move(entries);
    return std::make_shared<const PolicySlot>(std::make_shared<const NavigationPolicy>(
        std::make_shared<const UrlFilter>(lists), false, "file:///opt/tarnview/"));
}

TEST(ConnectionGateTest, AnAllowedHostIsCarriedBothWaysAndAnExcludedOneNeverReached) {
    Server allowed("127.0.0.1");
    Server excluded("127.0.0.2");
    ASSERT_NE(excluded.port, 0) << "127.0.0.2 can not be listened on";
    ConnectionGate gate(std::nullopt);
    ASSERT_NE(gate.port(), 0);
    const auto policy = excluding({"127.0.0.2", "bad.example"});
    gate.judgeWith(policy);

    Client client(gate.port());
    ASSERT_TRUE(client.connected);
    ASSERT_EQ(client.ask("127.0.0.1", allowed.port), 0);
    sendText(client.fd, "hello");
    EXPECT_EQ(readSome(client.fd), "echo: hello");
    // The client's end of sending reaches the server, whose close reaches the client.
    ::shutdown(client.fd, SHUT_WR);
    EXPECT_EQ(readSome(client.fd), "");

    for (const auto& [host, port] : std::vector<std::pair<std::string, std::uint16_t>>{
             {"127.0.0.2", excluded.port},
             {"turn.BAD.example", 3478},
             {std::string("127.0.0.1\0x", 11), allowed.port}}) {
        Client refused(gate.port());
        EXPECT_EQ(refused.ask(host, port), 2) << host;
    }
    EXPECT_EQ(excluded.connections, 0);
    EXPECT_EQ(allowed.connections, 1);
}

// A relay allowed by the lists still hears nothing from a peer connection: the STUN message it
// opens with is refused, alone or framed as peers frame it, while a TLS hello passes.
TEST(ConnectionGateTest, APeerConnectionsRelayHearsNothing) {
    Server relay("127.0.0.1");
    ConnectionGate gate(std::nullopt);
    const auto policy = excluding({});
    gate.judgeWith(policy);
    const std::string allocate(
        "\x00\x03\x00\x00\x21\x12\xa4\x42"
        "abcdefghijkl",
        20);
    for (const std::string& first : {allocate, std::string("\x00\x14", 2) + allocate}) {
        Client client(gate.port());
        ASSERT_EQ(client.ask("127.0.0.1", relay.port), 0);
        sendText(client.fd, first);
        EXPECT_EQ(readSome(client.fd), "") << "closed unheard";
    }
    Client tls(gate.port());
    ASSERT_EQ(tls.ask("127.0.0.1", relay.port), 0);
    const std::string hello("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11);
    sendText(tls.fd, hello);
    EXPECT_EQ(readSome(tls.fd), "echo: " + hello);
}

TEST(ConnectionGateTest, WithoutAPolicyOrForAnythingButConnectNothingIsReached) {
    Server allowed("127.0.0.1");
    ConnectionGate gate(std::nullopt);
    {
        Client before(gate.port());
        EXPECT_EQ(before.ask("127.0.0.1", allowed.port), 2) << "before any policy";
    }
    auto policy = excluding({});
    gate.judgeWith(policy);
    {
        Client bind(gate.port());
        EXPECT_EQ(bind.ask("127.0.0.1", allowed.port, 2), 7) << "BIND";
        Client withPassword(gate.port());
        EXPECT_EQ(withPassword.greet("\2"), 0xff);
    }
    // The gate keeps no hold on the policy: once the session lets it go, nothing passes.
    policy.reset();
    {
        Client after(gate.port());
        EXPECT_EQ(after.ask("127.0.0.1", allowed.port), 2) << "after the policy is gone";
    }
    // A signed-off session's policy refuses too.
    const auto signedOff = std::make_shared<const PolicySlot>(
        NavigationPolicy::signedOff("file:///opt/tarnview/blank.htm"));
    gate.judgeWith(signedOff);
    Client signedOffClient(gate.port());
    EXPECT_EQ(signedOffClient.ask("127.0.0.1", allowed.port), 2) << "signed off";
    EXPECT_EQ(allowed.connections, 0);
}

TEST(ConnectionGateTest, TheMachinesProxyCarriesAllowedConnectionsAndItsRefusalIsPassedOn) {
    Server proxy("127.0.0.1", "HTTP/1.1 200 Connection established\r\n\r\n");
    ConnectionGate gate(UpstreamProxy{"127.0.0.1", proxy.port, "Basic dTpw"});
    const auto policy = excluding({"bad.example"});
    gate.judgeWith(policy);

    Client client(gate.port());
    ASSERT_EQ(client.ask("relay.example", 3478), 0);
    sendText(client.fd, "hello");
    EXPECT_EQ(readSome(client.fd), "echo: hello");
    EXPECT_EQ(proxy.request,
              "CONNECT relay.example:3478 HTTP/1.1\r\nHost: relay.example:3478\r\n"
              "Proxy-Authorization: Basic dTpw\r\n\r\n");
    Client excluded(gate.port());
    EXPECT_EQ(excluded.ask("bad.example", 443), 2);
    // This machine's own services, which the proxy can not reach for it, are reached directly,
    // "localhost" and the names below it as the engine itself would.
    Server local("127.0.0.1");
    for (const char* name : {"127.0.0.1", "Pages.LOCALHOST."}) {
        Client direct(gate.port());
        ASSERT_EQ(direct.ask(name, local.port), 0) << name;
        sendText(direct.fd, "hi");
        EXPECT_EQ(readSome(direct.fd), "echo: hi");
    }
    EXPECT_EQ(local.connections, 2);
    EXPECT_EQ(proxy.connections, 1);

    Server refusing("127.0.0.1", "HTTP/1.1 403 Forbidden\r\n\r\n");
    ConnectionGate refused(UpstreamProxy{"127.0.0.1", refusing.port, {}});
    refused.judgeWith(policy);
    Client turnedAway(refused.port());
    EXPECT_EQ(turnedAway.ask("relay.example", 3478), 1);
}

TEST(ConnectionGateTest, TheMachinesProxyIsReadFromAProxyVariable) {
    std::string problem;
    const auto full = upstreamProxyFrom("http://kid%40home:p%3Ass@proxy.school:3128/", &problem);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->host, "proxy.school");
    EXPECT_EQ(full->port, 3128);
    EXPECT_EQ(full->authorization, "Basic a2lkQGhvbWU6cDpzcw==");  // "kid@home:p:ss"
    const auto bare = upstreamProxyFrom("[::1]:8080", &problem);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->host, "::1");
    EXPECT_EQ(bare->port, 8080);
    EXPECT_TRUE(bare->authorization.empty());
    EXPECT_EQ(upstreamProxyFrom("proxy", &problem)->port, 80);
    EXPECT_TRUE(problem.empty());
    EXPECT_FALSE(upstreamProxyFrom("", &problem));
    EXPECT_TRUE(problem.empty());

    for (const char* unusable : {"socks5://proxy:1080", "http://:3128", "http://proxy:0",
                                 "http://proxy:99999", "http://proxy:31x"}) {
        problem.clear();
        EXPECT_FALSE(upstreamProxyFrom(unusable, &problem)) << unusable;
        EXPECT_FALSE(problem.empty()) << unusable;
    }
}

}  // namespace
}  // namespace tarn
