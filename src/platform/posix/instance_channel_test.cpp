/*
 * Runs both ends of the hand-over channel in one process, over real sockets in temporary folders.
 * Where a message is to be answered, sendHandOver runs on a second thread while takeMessage plays
 * the running copy: it polls, accepts, reads until the message is whole and sends the byte the
 * sender waits for. The peer check and the reading of a connection are also tried alone on
 * socketpair ends, where the test decides which bytes arrive and when the stream ends.
 */
#include "platform/instance_channel.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <future>
#include <string>

#include "core/hand_over_message.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

// A folder like the runtime folder: the user's own, closed to everyone else.
std::string closedFolder(const TempFolder& folder, const std::string& name = "guard") {
  folder.makeFolder(name);
  ::chmod((folder / name).c_str(), 0700);
  return folder / name;
}

// Takes the next connection and its whole message on the channel, acknowledging it when
// answer is set; the message, or what stopped it.
std::string takeMessage(InstanceChannel& channel, bool answer = true) {
  // The listening socket does not block, so accept would give null at once if the sender had not
  // connected yet. The five seconds turn a missing sender into a failed comparison instead of a
  // hang.
  pollfd waiting{channel.handle(), POLLIN, 0};
  if (::poll(&waiting, 1, 5000) != 1) return "(no connection)";
  std::unique_ptr<HandOverConnection> connection = channel.accept();
  if (!connection) return "(refused)";
  for (;;) {
    // read takes what has arrived and says Reading once the socket is empty, so polling between
    // the calls keeps this loop from spinning.
    switch (connection->read()) {
      case HandOverConnection::Progress::Reading: {
        pollfd reading{connection->handle(), POLLIN, 0};
        if (::poll(&reading, 1, 5000) != 1) return "(stalled)";
        break;
      }
      case HandOverConnection::Progress::Refused:
        return "(bad message)";
      case HandOverConnection::Progress::Complete:
        // Without an answer the connection closes on return, and the sender's recv then gets 0
        // bytes and gives up.
        if (answer) connection->acknowledge();
        return connection->message();
    }
  }
}

TEST(InstanceChannelTest, AMessageReachesTheListenerWhoseAnswerTheSenderWaitsFor) {
  TempFolder folder;
  const std::string guard = closedFolder(folder);
  InstanceChannel channel;
  ASSERT_TRUE(channel.listen(guard)) << channel.error();
  struct stat info;
  ASSERT_EQ(::lstat((guard + "/" + InstanceChannel::kSocketName).c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Larger than a socket's buffer, so that it goes in pieces.
  const std::string message = *encodeHandOver({"token", std::vector<std::string>(2000, "/" + std::string(400, 'p'))});
  for (const bool answer : {true, false}) {
    SCOPED_TRACE(answer ? "answered" : "never answered");
    // The sender needs its own thread: with the socket's buffer full it waits for takeMessage to
    // drain it, and called in line it would only run into its deadline. The paths alone are 2000 x
    // 401 = 802000 bytes, so read needs at least 13 rounds of its 65536-byte buffer.
    auto sent = std::async(std::launch::async, [&] { return sendHandOver(guard, message, answer ? 5000 : 300); });
    EXPECT_EQ(takeMessage(channel, answer), message);
    EXPECT_EQ(sent.get(), answer);
  }

  // A sender that stopped waiting hears no answer, and the listener learns that it has gone.
  EXPECT_FALSE(sendHandOver(guard, *encodeHandOver({}), 100));
  // The sender could connect and send without being accepted, so its connection still waits in the
  // queue after it has closed its end.
  pollfd waiting{channel.handle(), POLLIN, 0};
  ASSERT_EQ(::poll(&waiting, 1, 5000), 1);
  std::unique_ptr<HandOverConnection> late = channel.accept();
  ASSERT_TRUE(late);
  EXPECT_EQ(late->read(), HandOverConnection::Progress::Complete);
  // The bytes sent before the close could still be read, but an answer has nowhere to go.
  // MSG_NOSIGNAL makes that an error instead of a SIGPIPE that would end the test.
  EXPECT_FALSE(late->acknowledge());
}

TEST(InstanceChannelTest, TheSocketGoesWithTheChannelAndAStaleOneIsReplaced) {
  TempFolder folder;
  const std::string guard = closedFolder(folder);
  const std::string socketPath = guard + "/" + InstanceChannel::kSocketName;
  {
    InstanceChannel first;
    ASSERT_TRUE(first.listen(guard));
    // A copy that ended without tidying up leaves its socket behind: nobody answers there.
    ASSERT_EQ(::link(socketPath.c_str(), (guard + "/kept").c_str()), 0);
  }
  // The destructor unlinked the socket's name only; the second link keeps the file, now with no
  // listener behind it.
  EXPECT_EQ(::access(socketPath.c_str(), F_OK), -1);
  ASSERT_EQ(::rename((guard + "/kept").c_str(), socketPath.c_str()), 0);
  // The connect is refused at once, so the long timeout is not used up.
  EXPECT_FALSE(sendHandOver(guard, *encodeHandOver({}), 5000));

  InstanceChannel next;
  // bind fails on a name that exists, so listen has to unlink the stale socket first.
  ASSERT_TRUE(next.listen(guard)) << next.error();
  auto sent = std::async(std::launch::async, [&] { return sendHandOver(guard, *encodeHandOver({}), 5000); });
  EXPECT_EQ(takeMessage(next), *encodeHandOver({}));
  EXPECT_TRUE(sent.get());
}

TEST(InstanceChannelTest, NothingIsListenedToOrSentInAFolderThatIsNotTheUsersClosedOne) {
  struct Case {
    const char* name;
    std::function<std::string(TempFolder&)> make;  // the folder given
    // What listen leaves in error(); sendHandOver tells no more than false.
    int error;
  };
  const Case cases[] = {
      {"missing", [](TempFolder& folder) { return folder / "missing"; }, ENOENT},
      {"open to others",
       [](TempFolder& folder) {
         const std::string path = closedFolder(folder);
         ::chmod(path.c_str(), 0755);
         return path;
       },
       EPERM},
      {"a link to a closed folder",
       [](TempFolder& folder) {
         ::symlink(closedFolder(folder).c_str(), (folder / "link").c_str());
         return folder / "link";
       },
       ENOTDIR},
      {"a file in the socket's place",
       [](TempFolder& folder) {
         const std::string path = closedFolder(folder);
         // The path must match the default name that closedFolder gives the folder.
         folder.write(std::string("guard/") + InstanceChannel::kSocketName, "mine");
         return path;
       },
       EEXIST},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string given = c.make(folder);
    InstanceChannel channel;
    EXPECT_FALSE(channel.listen(given));
    EXPECT_EQ(channel.error(), c.error);
    // Each case stops listen before it makes a socket, so accept returns null without waiting.
    EXPECT_EQ(channel.handle(), -1);
    EXPECT_FALSE(channel.accept());
    EXPECT_FALSE(sendHandOver(given, *encodeHandOver({}), 300));
  }
  // The file in the socket's place is kept.
  TempFolder folder;
  // Picks the file case by its place in the table, so a change of order there must be followed
  // here.
  cases[3].make(folder);
  { InstanceChannel channel; channel.listen(folder / "guard"); }
  EXPECT_EQ(folder.read(std::string("guard/") + InstanceChannel::kSocketName), "mine");
}

TEST(InstanceChannelTest, TheUserOfTheOtherEndIsTheOneItRunsAs) {
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  EXPECT_TRUE(peerRunsAs(ends[0], ::getuid()));
  // Both ends were made by this process, so only the uid asked for differs from the check above.
  EXPECT_FALSE(peerRunsAs(ends[0], ::getuid() + 1));
  ::close(ends[0]);
  ::close(ends[1]);
  TempFolder folder;
  folder.write("file", "");
  const int file = ::open((folder / "file").c_str(), O_RDONLY);
  EXPECT_FALSE(peerRunsAs(file, ::getuid())) << "not a socket";
  ::close(file);
}

TEST(InstanceChannelTest, AConnectionTakesOneWholeMessageAndRefusesTheRest) {
  const std::string message = *encodeHandOver({"t", {"/a", "/b/c"}});
  struct Case {
    const char* name;
    std::string sent;
    bool closed;  // the sender ends after sending
    HandOverConnection::Progress progress;
    std::string message;  // what the connection holds then
  };
  // In the second case read asks recv for no more than the bytes still wanted, so "more" stays in
  // the socket and the end behind it is not met. The explicit count of 4 keeps the zero bytes of
  // the length, which would otherwise end the string early.
  std::vector<Case> cases = {
      {"the whole message", message, false, HandOverConnection::Progress::Complete, message},
      {"the whole message, more behind it", message + "more", true, HandOverConnection::Progress::Complete, message},
      {"a length over the limit", std::string("\x01\x00\x10\x00", 4) + "TVHO", false,
       HandOverConnection::Progress::Refused, ""},
  };
  // Cuts the message at every length from 0 to one byte short, within the length prefix as well as
  // after it.
  for (std::size_t length = 0; length < message.size(); ++length) {
    const std::string cut = message.substr(0, length);
    cases.push_back({"cut short, still open", cut, false, HandOverConnection::Progress::Reading, cut});
    cases.push_back({"cut short, closed", cut, true, HandOverConnection::Progress::Refused, cut});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.sent.size()) + " bytes");
    int ends[2];
    // Non-blocking ends are needed: on a blocking one, read would hang in recv for the cases cut
    // short and still open.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends), 0);
    ASSERT_EQ(::send(ends[1], c.sent.data(), c.sent.size(), 0), static_cast<ssize_t>(c.sent.size()));
    // Only the sending direction is shut, so this end can still receive the acknowledgement.
    if (c.closed) ::shutdown(ends[1], SHUT_WR);
    // The connection owns ends[0] and closes it, which leaves only ends[1] to close by hand.
    HandOverConnection connection(ends[0]);
    EXPECT_EQ(connection.read(), c.progress);
    if (c.progress != HandOverConnection::Progress::Refused) {
      EXPECT_EQ(connection.message(), c.message);
    }
    if (c.progress == HandOverConnection::Progress::Complete) {
      EXPECT_TRUE(connection.acknowledge());
      char answer = 0;
      EXPECT_EQ(::recv(ends[1], &answer, 1, 0), 1);
      EXPECT_EQ(answer, '\x06');
    }
    ::close(ends[1]);
  }
}

}  // namespace
}  // namespace tavisto
