#include "net/socket_error.h"
#include "net/tcp_block_socket.h"
#include "support/loopback_server.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace std::chrono_literals;

// A scripted HTTP proxy: reads the request up to its empty line, sends answer
// (then "TARGET", as the far end of a tunnel would) and waits for the close.
// With oneByteWrites every byte of the answer goes out in a write of its own.
LoopbackServer::Script proxyPeer(std::string answer, bool oneByteWrites = false)
{
    return [answer, oneByteWrites](LoopbackServer::Connection& connection) {
        if (connection.ReadUntil("\r\n\r\n").empty())
            return;
        if (oneByteWrites) {
            for (char byte : answer)
                connection.Send(std::string(1, byte));
        } else {
            connection.Send(answer);
        }
        connection.Send("TARGET");
        connection.WaitForPeerClose();
    };
}

struct TunnelCase {
    std::string name;
    std::string host;
    std::string port;
    std::string user;
    std::string password;
    std::string answer;
    std::string request; // what the proxy must receive
    std::int32_t error;
    std::string remoteAddress;
    std::string remotePort;
};

std::ostream& operator<<(std::ostream& out, const TunnelCase& value) { return out << value.name; }

const std::string established = "HTTP/1.0 200 Connection established\r\n\r\n";

// clang-format off
const std::vector<TunnelCase> tunnelCases = {
    { .name = "Ipv4Target", .host = "192.0.2.10", .port = "443", .user = "", .password = "",
        .answer = established, .request = "CONNECT 192.0.2.10:443 HTTP/1.0\r\n\r\n", .error = 0,
        .remoteAddress = "192.0.2.10", .remotePort = "443" },
    { .name = "Ipv6TargetInBrackets", .host = "2001:db8::1", .port = "443", .user = "", .password = "",
        .answer = established, .request = "CONNECT [2001:db8::1]:443 HTTP/1.0\r\n\r\n", .error = 0,
        .remoteAddress = "[2001:db8::1]", .remotePort = "443" },
    { .name = "ServiceNamePort", .host = "example.org", .port = "https", .user = "", .password = "",
        .answer = established, .request = "CONNECT example.org:443 HTTP/1.0\r\n\r\n", .error = 0,
        .remoteAddress = "example.org", .remotePort = "443" },
    { .name = "UserWithEmptyPassword", .host = "example.org", .port = "443", .user = "u", .password = "",
        .answer = established,
        .request = "CONNECT example.org:443 HTTP/1.0\r\nProxy-Authorization: Basic dTo=\r\n\r\n", .error = 0,
        .remoteAddress = "example.org", .remotePort = "443" },
    { .name = "UserAndPassword", .host = "example.org", .port = "443", .user = "Aladdin",
        .password = "open sesame", .answer = established,
        .request =
            "CONNECT example.org:443 HTTP/1.0\r\n"
            "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n",
        .error = 0, .remoteAddress = "example.org", .remotePort = "443" },
    { .name = "AnswerWithHeaders", .host = "example.org", .port = "443", .user = "", .password = "",
        .answer = "HTTP/1.1 200 OK\r\nProxy-Agent: test\r\nX: y\r\n\r\n",
        .request = "CONNECT example.org:443 HTTP/1.0\r\n\r\n", .error = 0, .remoteAddress = "example.org",
        .remotePort = "443" },
    { .name = "LinesEndingInLfAlone", .host = "example.org", .port = "443", .user = "", .password = "",
        .answer = "HTTP/1.0 200 OK\nVia: p\n\n", .request = "CONNECT example.org:443 HTTP/1.0\r\n\r\n",
        .error = 0, .remoteAddress = "example.org", .remotePort = "443" },
    { .name = "ProxyAuthenticationRequired", .host = "example.org", .port = "443", .user = "", .password = "",
        .answer =
            "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n\r\n",
        .request = "CONNECT example.org:443 HTTP/1.0\r\n\r\n", .error = SE_SubsystemUnusable,
        .remoteAddress = "example.org", .remotePort = "443" },
    { .name = "ShortStatusLineDoesNotCount", .host = "example.org", .port = "443", .user = "", .password = "",
        .answer = "HTTP/1.0 200 OK\r\nHTTP/1.0 4\r\n\r\n",
        .request = "CONNECT example.org:443 HTTP/1.0\r\n\r\n", .error = 0, .remoteAddress = "example.org",
        .remotePort = "443" },
    { .name = "ShortStatusLineCannotSucceed", .host = "example.org", .port = "443", .user = "",
        .password = "", .answer = "HTTP/1.0 2\r\n\r\n", .request = "CONNECT example.org:443 HTTP/1.0\r\n\r\n",
        .error = SE_SubsystemUnusable, .remoteAddress = "example.org", .remotePort = "443" },
    { .name = "LastStatusLineDecidesSuccess", .host = "example.org", .port = "443", .user = "",
        .password = "", .answer = "HTTP/1.1 407 No\r\nHTTP/1.1 200 Yes\r\n\r\n",
        .request = "CONNECT example.org:443 HTTP/1.0\r\n\r\n", .error = 0, .remoteAddress = "example.org",
        .remotePort = "443" },
    { .name = "LastStatusLineDecidesFailure", .host = "example.org", .port = "443", .user = "",
        .password = "", .answer = "HTTP/1.1 200 Yes\r\nHTTP/1.1 502 No\r\n\r\n",
        .request = "CONNECT example.org:443 HTTP/1.0\r\n\r\n", .error = SE_SubsystemUnusable,
        .remoteAddress = "example.org", .remotePort = "443" },
};
// clang-format on

class TunnelExchange : public testing::TestWithParam<TunnelCase>
{
};

TEST_P(TunnelExchange, SendsRequestAndJudgesAnswer)
{
    const TunnelCase& c = GetParam();
    for (const bool oneByteWrites : { false, true }) {
        LoopbackServer proxy(proxyPeer(c.answer, oneByteWrites));
        TTCPBlockSocket sock;
        sock.HTTPTunnelIP = "127.0.0.1";
        sock.HTTPTunnelPort = proxy.PortText();
        sock.HTTPTunnelUser = c.user;
        sock.HTTPTunnelPass = c.password;
        sock.HTTPTunnelTimeout = 5000;
        sock.Connect(c.host, c.port);
        EXPECT_EQ(sock.LastErrorCode(), c.error);
        EXPECT_EQ(sock.TunnelActive(), c.error == 0);
        EXPECT_EQ(sock.TunnelRemoteAddress(), c.remoteAddress);
        EXPECT_EQ(sock.TunnelRemotePort(), c.remotePort);
        EXPECT_FALSE(sock.PlainExchange());
        if (c.error == 0) {
            // Nothing after the empty line was taken from the stream.
            EXPECT_EQ(sock.ReceiveExactText(6, 5000), "TARGET");
            EXPECT_EQ(sock.RemoteAddressText(), c.remoteAddress);
            EXPECT_EQ(sock.RemotePortNumber(), std::stoi(c.remotePort));
        }
        sock.CloseConnection();
        ASSERT_TRUE(proxy.WaitFinished(1));
        EXPECT_EQ(proxy.ReceivedBy(0), c.request) << "one-byte writes: " << oneByteWrites;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TunnelExchange, testing::ValuesIn(tunnelCases),
    [](const testing::TestParamInfo<TunnelCase>& info) { return info.param.name; });

// Answers split into two writes at every position arrive the same way.
TEST(TunnelRoute, AnswerSplitAtEveryByte)
{
    const std::string answer = "HTTP/1.0 200 OK\r\nVia: p\r\n\r\n";
    for (std::size_t split = 1; split < answer.size(); ++split) {
        LoopbackServer proxy([&](LoopbackServer::Connection& connection) {
            connection.ReadUntil("\r\n\r\n");
            connection.Send(answer.substr(0, split));
            connection.Send(answer.substr(split) + "TARGET");
            connection.WaitForPeerClose();
        });
        TTCPBlockSocket sock;
        sock.HTTPTunnelIP = "127.0.0.1";
        sock.HTTPTunnelPort = proxy.PortText();
        sock.Connect("example.org", "443");
        EXPECT_EQ(sock.LastErrorCode(), 0) << split;
        EXPECT_EQ(sock.ReceiveExactText(6, 5000), "TARGET") << split;
    }
}

TEST(TunnelRoute, ProxyClosingBeforeEmptyLineKeepsTheCloseError)
{
    LoopbackServer proxy([](LoopbackServer::Connection& connection) {
        connection.ReadUntil("\r\n\r\n");
        connection.Send("HTTP/1.0 200 OK\r\n");
        connection.ShutdownSend();
        connection.WaitForPeerClose();
    });
    TTCPBlockSocket sock;
    sock.HTTPTunnelIP = "127.0.0.1";
    sock.HTTPTunnelPort = proxy.PortText();
    sock.Connect("example.org", "443");
    EXPECT_EQ(sock.LastErrorCode(), SE_ConnectionReset);
}

TEST(TunnelRoute, SilentProxyTimesOut)
{
    LoopbackServer proxy([](LoopbackServer::Connection& connection) { connection.WaitForPeerClose(); });
    TTCPBlockSocket sock;
    sock.HTTPTunnelIP = "127.0.0.1";
    sock.HTTPTunnelPort = proxy.PortText();
    sock.HTTPTunnelTimeout = 200;
    sock.Connect("example.org", "443");
    EXPECT_EQ(sock.LastErrorCode(), SE_TimedOut);
    EXPECT_FALSE(sock.TunnelActive());
}

TEST(TunnelRoute, EndlessAnswerIsCutOff)
{
    // Header lines without end: the client must give up after a bounded
    // amount instead of reading for ever.
    LoopbackServer proxy([](LoopbackServer::Connection& connection) {
        connection.ReadUntil("\r\n\r\n");
        connection.Send("HTTP/1.0 200 OK\r\n");
        std::string lines;
        for (int index = 0; index < 64; ++index)
            lines += std::string(1000, 'x') + "\r\n";
        for (int index = 0; index < 64 && !connection.Stopping(); ++index) {
            if (!connection.Send(lines))
                return;
        }
        connection.WaitForPeerClose();
    });
    TTCPBlockSocket sock;
    sock.HTTPTunnelIP = "127.0.0.1";
    sock.HTTPTunnelPort = proxy.PortText();
    sock.Connect("example.org", "443");
    EXPECT_EQ(sock.LastErrorCode(), SE_SubsystemUnusable);
    EXPECT_FALSE(sock.TunnelActive());
    EXPECT_EQ(sock.MaxLineLength, 0);
}

TEST(TunnelRoute, OverlongLineIsCutOff)
{
    LoopbackServer proxy([](LoopbackServer::Connection& connection) {
        connection.ReadUntil("\r\n\r\n");
        const std::string piece(64 * 1024, 'x');
        for (int index = 0; index < 64 && !connection.Stopping(); ++index) {
            if (!connection.Send(piece))
                return;
        }
        connection.WaitForPeerClose();
    });
    TTCPBlockSocket sock;
    sock.HTTPTunnelIP = "127.0.0.1";
    sock.HTTPTunnelPort = proxy.PortText();
    sock.Connect("example.org", "443");
    EXPECT_EQ(sock.LastErrorCode(), SE_NoBufferSpace);
    EXPECT_FALSE(sock.TunnelActive());
}

}
