/*
 * Runs the `Tcp` actor over real loopback connections, with a probe as its handler that records
 * the messages it is told. Bytes told to the socket are read back at the server, and bytes the
 * server writes are awaited at the probe, because they arrive on the socket's I/O thread. The
 * tests wait for `Connected` before they tell bytes meant for the wire, since a send before that
 * point is refused. Much of the checking concerns order: however a socket ends, `Disconnected` and
 * then `Closed` must come once each.
 */
#include "comm/tcp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "comm/packet.h"
#include "comm/testing/log_capture.h"
#include "comm/testing/loopback_server.h"
#include "comm/testing/probe.h"

namespace Zuq::Comm {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using Testing::LoopbackServer;
using Testing::Probe;

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}
// Wraps text as the boxed byte string that `Tcp::Tell` matches and writes to the wire.
Msg Text(std::string_view text) {
  return ToMsg(IO::ByteString::CopyOf(text));
}

// A socket with its recording handler. The explicit `Stop` is needed because the running I/O
// thread holds a reference to the socket, so dropping `tcp` alone would not end the connection.
struct Connection {
  std::shared_ptr<Probe> handler = std::make_shared<Probe>();
  std::shared_ptr<Tcp> tcp = Tcp::Create(handler);
  ~Connection() { tcp->Stop(); }
};

TEST(TcpTest, WritesWhatItIsToldAndTellsWhatArrives) {
  Testing::LogCapture log;
  LoopbackServer server;
  Connection c;
  EXPECT_EQ(c.tcp->SocketHandle(), -1);
  c.tcp->Start("127.0.0.1", server.Port());
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(c.handler->WaitFor("Connected"));
  // The handle is the connected socket itself.
  sockaddr_storage peer{};
  // Goes in as the size of the buffer and comes back as the length of the address, which
  // `FromSockAddr` needs.
  socklen_t peerLength = sizeof peer;
  ASSERT_EQ(::getpeername(c.tcp->SocketHandle(), reinterpret_cast<sockaddr*>(&peer), &peerLength),
            0);
  EXPECT_EQ(IPEndPoint::FromSockAddr(reinterpret_cast<sockaddr*>(&peer), peerLength)->Port(),
            server.Port());
  EXPECT_FALSE(c.tcp->Sender());  // made on the first read
  // Started by host name, the socket names that host in its log line.
  EXPECT_EQ(log.Count("TCP connection to 127.0.0.1:" + std::to_string(server.Port()) + " success"),
            1)
      << log.Text();
  c.tcp->Tell(ToMsg(IO::ByteString()));  // writes nothing
  c.tcp->Tell(Text("hello"));
  EXPECT_EQ(server.Read(5), Bytes("hello"));
  server.Write(Bytes("world"));
  // Waits for a number of bytes, not for a message, as the five may come in more than one chunk.
  ASSERT_TRUE(c.handler->WaitForBytes(5));
  EXPECT_EQ(c.handler->Bytes(), "world");
  // The first entry is the `Connected` notice; events carry the socket itself as sender.
  EXPECT_EQ(c.handler->Entries().front().sender, c.tcp);
  ASSERT_TRUE(c.tcp->Sender());
  // For TCP this end point is a placeholder and does not name the peer.
  EXPECT_EQ(c.tcp->Sender()->ToString(), "0.0.0.0:0");

  server.Close();
  // The remote close is handled on the I/O thread, which stops the socket and tells the last two
  // events.
  ASSERT_TRUE(c.handler->WaitFor("Closed"));
  EXPECT_THAT(c.handler->Events(), ElementsAre("Connected", "bytes", "Disconnected", "Closed"));
}

TEST(TcpTest, APairOfEndPointAndBytesIsFilteredAndWrittenToTheConnection) {
  LoopbackServer server;
  Connection c;
  // The filter has two outcomes to tell apart: an empty result, which suppresses the write, and a
  // changed one, here marked with '<'.
  c.tcp->OutgoingFilter = [](const IO::ByteString& bytes) {
    std::vector<std::uint8_t> flat = bytes.ToArray();
    if (flat == Bytes("drop")) return IO::ByteString();
    flat.insert(flat.begin(), '<');
    return IO::ByteString(std::move(flat));
  };
  c.tcp->Start("127.0.0.1", server.Port());
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(c.handler->WaitFor("Connected"));
  auto elsewhere = *IPEndPoint::Parse("127.0.0.1", 9);  // the connection's peer gets them
  c.tcp->Tell(ToMsg(EndPointBytes(Some(elsewhere), IO::ByteString::CopyOf("drop"))));  // nothing
  // A missing end point is no obstacle on a connection, because only the bytes of the pair are
  // used.
  c.tcp->Tell(ToMsg(EndPointBytes(None, IO::ByteString::CopyOf("pair"))));
  c.tcp->Tell(Text("text"));
  // Ten bytes are "<pair" and "<text" at five each. Nothing of "drop" comes before them, and the
  // single '<' on each shows that the filter ran once per message.
  EXPECT_EQ(server.Read(10), Bytes("<pair<text"));
}

TEST(TcpTest, StopsOnceWhateverStopsIt) {
  Testing::LogCapture log;
  LoopbackServer server;
  {
    Connection c;
    c.tcp->Start("127.0.0.1", server.Port());
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(c.handler->WaitFor("Connected"));
    c.tcp->Stop();
    // The second stop must add no events to the list checked below.
    c.tcp->Stop();
    EXPECT_EQ(c.tcp->SocketHandle(), -1);
    EXPECT_THAT(c.handler->Events(), ElementsAre("Connected", "Disconnected", "Closed"));
    // An empty result means the stream ended without a byte having been sent.
    EXPECT_TRUE(server.ReadToEnd().empty());  // the peer sees the close
    EXPECT_TRUE(c.tcp->IsTerminated());
  }
  {
    Connection c;  // the peer closes
    c.tcp->Start("127.0.0.1", server.Port());
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(c.handler->WaitFor("Connected"));
    server.Close();
    ASSERT_TRUE(c.handler->WaitFor("Closed"));
    // The socket has already stopped itself on the I/O thread; stopping it again from here must
    // tell nothing new.
    c.tcp->Stop();
    EXPECT_THAT(c.handler->Events(), ElementsAre("Connected", "Disconnected", "Closed"));
    // The log covers both blocks, so a count of 1 also shows that the local stop above was not
    // logged as a remote close.
    EXPECT_TRUE(log.Count("Socket was closed...") == 1);
  }
}

TEST(TcpTest, AStoppedSocketStartsAgainWithAFreshConnection) {
  LoopbackServer server;
  Connection c;
  c.tcp->Start("127.0.0.1", server.Port());
  c.tcp->Start("127.0.0.1", server.Port());  // running: ignored
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(c.handler->WaitFor("Connected"));
  c.tcp->Stop();
  // Without arguments the socket uses the target stored by the earlier start.
  c.tcp->Start();
  ASSERT_TRUE(server.Accept());
  // Waits for four events because the list already holds a `Connected` from the first run, which
  // could not be told from the new one by name.
  ASSERT_TRUE(c.handler->WaitUntil([](auto& events) { return events.size() == 4; }));
  EXPECT_THAT(c.handler->Events(), ElementsAre("Connected", "Disconnected", "Closed", "Connected"));
  c.tcp->Tell(Text("again"));
  EXPECT_EQ(server.Read(5), Bytes("again"));
}

TEST(TcpTest, FailedStartsTellErrorThenDisconnectedThenClosed) {
  Testing::LogCapture log;
  {
    Connection c;  // nothing listens there
    // The refusal is found on the I/O thread, so the test has to wait for the last event.
    c.tcp->Start("127.0.0.1", Testing::ClosedPort());
    ASSERT_TRUE(c.handler->WaitFor("Closed"));
    EXPECT_THAT(c.handler->Events(), ElementsAre("Error", "Disconnected", "Closed"));
    EXPECT_EQ(log.Count("SocketException on start [" + std::to_string(ECONNREFUSED) + "]"), 1);
  }
  {
    Connection c;  // neither end point nor host
    c.tcp->Start();
    // No wait is needed: with no target the socket fails inside `Start`, on this thread, before
    // any I/O thread is started.
    EXPECT_THAT(c.handler->Events(), ElementsAre("Error", "Disconnected", "Closed"));
    EXPECT_EQ(log.Count("TCP Socket:Invalid connection request"), 1);
  }
  {
    Testing::StalledListener stalled;  // a connect that cannot complete times out
    Connection c;
    // Must be set before `Start`, which copies the settings into the options of the attempt.
    c.tcp->ConnectionTimeout = 100;
    c.tcp->Start("127.0.0.1", stalled.Port());
    ASSERT_TRUE(c.handler->WaitFor("Closed"));
    EXPECT_THAT(c.handler->Events(), ElementsAre("Error", "Disconnected", "Closed"));
    EXPECT_EQ(log.Count("SocketException on start [" + std::to_string(ETIMEDOUT) + "]"), 1);
  }
}

TEST(TcpTest, StopDuringAPendingConnectReturnsPromptly) {
  Testing::StalledListener stalled;
  Connection c;
  c.tcp->Start("127.0.0.1", stalled.Port());  // the usual 10 s time-out
  // The handler is given as sender because the answer goes to the sender; with none, the query
  // would get no answer.
  c.tcp->Tell(c.handler, SocketMessages::Box(SocketMessage::IsConnected));
  auto began = std::chrono::steady_clock::now();
  c.tcp->Stop();
  // One second is far below the 10 s time-out, so the stop itself must have ended the connect.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 1s);
  // The query is answered Connected whatever the state; no Error for a stop.
  EXPECT_THAT(c.handler->Events(), ElementsAre("Connected", "Disconnected", "Closed"));
}

// Records what is told to it, as a delegate.
class RecordingDelegate : public ISocketDelegate {
 public:
  std::shared_ptr<Probe> probe = std::make_shared<Probe>();
  using ActorRef::Tell;
  // Only records; nothing is passed on to the handler, so the test can see which events the socket
  // itself sends there.
  void Tell(ActorRefPtr sender, Msg message) override { probe->Tell(sender, message); }
  ActorRefPtr Handler() const override { return handler_; }
  void SetHandler(ActorRefPtr handler) override { handler_ = std::move(handler); }
  ActorRefPtr Socket() const override { return socket_.lock(); }
  void SetSocket(const ActorRefPtr& socket) override { socket_ = socket; }

 private:
  ActorRefPtr handler_;
  // Weak, so the delegate does not keep its socket alive.
  std::weak_ptr<ActorRef> socket_;
};

TEST(TcpTest, ADelegateSeesEveryEventAndTheHandlersBytes) {
  LoopbackServer server;
  Connection c;
  auto delegate = std::make_shared<RecordingDelegate>();
  // Set before the start so that `Connected` already goes to the delegate. The two checks below
  // show that this call also gives the delegate its socket and its handler.
  c.tcp->SetDelegate(delegate);
  EXPECT_EQ(delegate->Socket(), c.tcp);
  EXPECT_EQ(delegate->Handler(), c.handler);
  c.tcp->Start("127.0.0.1", server.Port());
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(delegate->probe->WaitFor("Connected"));

  c.tcp->Tell(c.handler, Text("plain"));   // from the handler: to the delegate, not the wire
  c.tcp->Tell(delegate, Text("records"));  // from the delegate: to the wire
  EXPECT_EQ(server.Read(7), Bytes("records"));
  // `Tell` runs on the caller's thread, so the forwarded message is already recorded.
  auto entries = delegate->probe->Entries();
  // Two entries are `Connected` and the forwarded plaintext. The delegate's own "records" went to
  // the wire; forwarding them back would have made a third entry, and an endless loop in a
  // delegate that answers with more bytes.
  ASSERT_EQ(entries.size(), 2u);
  auto* forwarded = dynamic_cast<const ForwardedBytes*>(entries[1].message.get());
  ASSERT_TRUE(forwarded && forwarded->Bytes);
  EXPECT_EQ(forwarded->Bytes->ToArray(), Bytes("plain"));

  c.tcp->Stop();
  // The probe lists a message that is neither bytes nor a notice by its type name.
  EXPECT_THAT(delegate->probe->Events(),
              ElementsAre("Connected", "Zuq::Comm::ForwardedBytes", "Disconnected"));
  // With a delegate set, `Closed` is the one event that the socket tells the handler directly.
  EXPECT_THAT(c.handler->Events(), ElementsAre("Closed"));
}

// Two threads tell whole frames to one socket while this thread reads the stream and takes it
// apart. Each thread fills its bodies with one byte value, so a mixed body, a bad checksum or a
// wrong count would reveal interleaved writes.
TEST(TcpTest, ConcurrentWritersNeverInterleaveFrames) {
  LoopbackServer server;
  Connection c;
  c.tcp->Start("127.0.0.1", server.Port());
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(c.handler->WaitFor("Connected"));

  constexpr int kPerThread = 1000;
  auto writer = [&](std::uint8_t fill) {
    const IO::DummyPacketCipher cipher;
    // Body sizes step by 37 and wrap at 4900: i = 0 gives 1, i = 132 gives 4885 and i = 133 gives
    // 22. Long and short frames therefore meet on the wire.
    for (int i = 0; i < kPerThread; ++i) {
      // Frames of varying sizes, up to the largest a server accepts.
      std::vector<std::uint8_t> body(1 + (i * 37) % 4900, fill);
      IO::Packet packet = IO::Packet(IO::ByteString(std::move(body)), false).Encode(cipher);
      // The frame goes out as one byte string, and so as one `Send`, which holds the send lock
      // until it is written whole.
      c.tcp->Tell(ToMsg(packet.ToByteString()));
    }
  };
  std::thread first(writer, 0x11);
  std::thread second(writer, 0x22);

  IO::PacketReader reader;
  // Counts frames by fill byte; `operator[]` starts a value not yet seen at 0, so the loop
  // condition works before the first frame.
  std::map<std::uint8_t, int> frames;
  const IO::DummyPacketCipher cipher;
  // Reading has to go on while the writers run, because they block once the socket buffers are
  // full.
  while (frames[0x11] + frames[0x22] < 2 * kPerThread) {
    std::vector<std::uint8_t> chunk = server.ReadSome();
    // An empty chunk ends the loop early, and the counts at the end then fail the test.
    if (chunk.empty()) break;
    // A chunk may end inside a frame, so one reader is kept for the whole stream and may have no
    // complete packet to give yet.
    auto packets = reader.Pickup(IO::ByteString(std::move(chunk)));  // throws on a bad checksum
    for (const IO::Packet& packet : packets.GetOrElse(std::vector<IO::Packet>{})) {
      auto inner = packet.Decode(cipher);
      ASSERT_TRUE(inner);
      std::vector<std::uint8_t> body = inner->Body().ToArray();
      ASSERT_FALSE(body.empty());
      // A body must consist wholly of its first byte; a single byte from the other thread makes
      // the count fall short.
      ASSERT_EQ(std::count(body.begin(), body.end(), body[0]), static_cast<long>(body.size()));
      ++frames[body[0]];
    }
  }
  first.join();
  second.join();
  EXPECT_EQ(frames[0x11], kPerThread);
  EXPECT_EQ(frames[0x22], kPerThread);
}

TEST(TcpTest, APeerResetEndsTheConnectionWithoutSigpipe) {
  signal(SIGPIPE, SIG_DFL);  // the test runner may ignore it; the default action is the risk
  Testing::LogCapture log;
  LoopbackServer server;
  Connection c;
  c.tcp->Start("127.0.0.1", server.Port());
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(c.handler->WaitFor("Connected"));
  server.Reset();
  IO::ByteString chunk(std::vector<std::uint8_t>(64 * 1024, 0x5A));
  // Early writes may still be accepted locally, so the loop repeats until the I/O thread has
  // stopped the socket or 50 chunks were told.
  for (int i = 0; i < 50 && !c.tcp->IsTerminated(); ++i) {
    c.tcp->Tell(ToMsg(chunk));
  }
  ASSERT_TRUE(c.handler->WaitFor("Closed"));
  auto events = c.handler->Events();
  // The failing write and the receive can both notice the reset, yet the socket must stop once.
  // `Error` is left unchecked, as it is told for a failed receive but not when the end looks like
  // an ordinary close.
  EXPECT_EQ(std::count(events.begin(), events.end(), "Disconnected"), 1);
  EXPECT_EQ(events.back(), "Closed");
}

TEST(TcpTest, HostLookupsGiveTheFirstAddressOfTheFamily) {
  Testing::LogCapture log;
  auto v4 = Tcp::GetHostAddress("127.0.0.1", 8080);
  // Two layers are checked: the lookup itself succeeded, and it found an address.
  ASSERT_TRUE(v4.IsRight() && v4.Right().Get().NonEmpty());
  EXPECT_EQ(v4.Right().Get()->ToString(), "127.0.0.1:8080");
  auto v6 = Tcp::GetHostAddressV6("::1", 443);
  ASSERT_TRUE(v6.IsRight() && v6.Right().Get().NonEmpty());
  EXPECT_EQ(v6.Right().Get()->ToString(), "[::1]:443");
  // An IPv4 literal has no IPv6 address. That is a successful lookup with an empty result, unlike
  // the failure below.
  auto none = Tcp::GetHostAddressV6("127.0.0.1", 80);
  ASSERT_TRUE(none.IsRight());
  EXPECT_TRUE(none.Right().Get().IsEmpty());
  auto failed = Tcp::GetHostAddress("", 80);
  ASSERT_TRUE(failed.IsLeft());
  // The failure is both returned and logged, with the same message and just once.
  EXPECT_EQ(log.Count(failed.Left().Get().Message), 1);
}

TEST(TcpTest, ASocketIsNoLongerConnectedOnceThePeerClosed) {
  LoopbackServer server;
  // A plain descriptor is used instead of a `Tcp`, whose I/O thread would read the byte that this
  // test needs to leave waiting.
  int client = socket(AF_INET, SOCK_STREAM, 0);
  auto endPoint = IPEndPoint::Parse("127.0.0.1", server.Port());
  ASSERT_EQ(connect(client, endPoint->SockAddr(), endPoint->Length()), 0);
  ASSERT_TRUE(server.Accept());
  // On an idle connection the poll finds nothing to read, which counts as connected.
  EXPECT_TRUE(SocketExtensions::IsConnected(client));
  server.Write(Bytes("x"));
  server.Close();
  // The stream is ordered, so once the close shows here the byte written before it has arrived
  // too.
  pollfd closed{client, POLLRDHUP, 0};  // wait until the close has reached the client
  ASSERT_EQ(poll(&closed, 1, 5000), 1);
  EXPECT_TRUE(SocketExtensions::IsConnected(client));  // a byte is still there to read
  char byte;
  // Takes the last byte. The socket stays readable because of the close, but with 0 bytes
  // available, and that pair is what counts as disconnected.
  ASSERT_EQ(recv(client, &byte, 1, 0), 1);
  EXPECT_FALSE(SocketExtensions::IsConnected(client));
  close(client);
}

}  // namespace
}  // namespace Zuq::Comm
