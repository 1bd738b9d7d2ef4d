#include "platform/session_bus.h"

#include <dbus/dbus.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dbus/introspection.h"
#include "platform/posix/deadline.h"

namespace tavisto {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
// Bounds on the walk through the objects a connection exports.
constexpr std::size_t kMostObjects = 256;
constexpr int kMostDepth = 12;
// The time kept for the quit requests after the walk through the objects.
constexpr std::chrono::milliseconds kRequestReserve{300};
// The longest the thread blocks on the bus before the work between looks runs.
constexpr int kSliceMilliseconds = 20;
// How long a program that took a quit request has to leave the bus before the next way of
// asking is tried too.
constexpr std::chrono::milliseconds kQuitShows{300};

struct MessageUnref {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// A call sent on the bus; a call that has no answer yet when it goes is cancelled.
class Call {
 public:
  explicit Call(DBusPendingCall* pending) : m_pending(pending) {}
  ~Call() {
    if (m_pending == nullptr) return;
    if (!dbus_pending_call_get_completed(m_pending)) dbus_pending_call_cancel(m_pending);
    dbus_pending_call_unref(m_pending);
  }
  Call(Call&& other) noexcept : m_pending(std::exchange(other.m_pending, nullptr)) {}
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  Call& operator=(Call&&) = delete;

  bool answered() const { return m_pending == nullptr || dbus_pending_call_get_completed(m_pending); }

  // The answer when it is a method return; nothing for an error, or no answer yet.
  Message result() {
    if (m_pending == nullptr || !dbus_pending_call_get_completed(m_pending)) return nullptr;
    Message reply(dbus_pending_call_steal_reply(m_pending));
    if (!reply || dbus_message_get_type(reply.get()) != DBUS_MESSAGE_TYPE_METHOD_RETURN) return nullptr;
    return reply;
  }

 private:
  DBusPendingCall* m_pending;  // nullptr when the call could not be sent
};

template <typename Value>
std::optional<Value> firstArgument(DBusMessage* reply, int type) {
  if (reply == nullptr) return std::nullopt;
  DBusError error;
  dbus_error_init(&error);
  Value value{};
  const bool read = dbus_message_get_args(reply, &error, type, &value, DBUS_TYPE_INVALID);
  dbus_error_free(&error);
  return read ? std::optional<Value>(value) : std::nullopt;
}

std::vector<std::string> stringList(DBusMessage* reply) {
  if (reply == nullptr) return {};
  DBusError error;
  dbus_error_init(&error);
  char** strings = nullptr;
  int count = 0;
  std::vector<std::string> list;
  if (dbus_message_get_args(reply, &error, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &strings, &count,
                            DBUS_TYPE_INVALID)) {
    list.assign(strings, strings + count);
    dbus_free_string_array(strings);
  }
  dbus_error_free(&error);
  return list;
}

// DBUS_SESSION_BUS_ADDRESS; without it, the user's bus socket in XDG_RUNTIME_DIR when there
// is one, as the D-Bus libraries themselves look for it; else nothing.
std::string sessionBusAddress() {
  const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr) return address;
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime != '/') return "";
  const std::string socket = std::string(runtime) + "/bus";
  struct stat status;
  if (::lstat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode) || status.st_uid != ::getuid()) return "";
  return "unix:path=" + socket;
}

// A private connection to the session bus, its every wait bounded by one deadline.
class Bus {
 public:
  Bus(Clock::time_point deadline, const std::function<void()>& betweenLooks)
      : m_deadline(deadline), m_betweenLooks(betweenLooks) {}
  ~Bus() {
    if (m_connection == nullptr) return;
    dbus_connection_close(m_connection);
    dbus_connection_unref(m_connection);
  }
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;

  // Connects to the session bus through its local socket; false without one. The handshake
  // happens later, inside the bounded waits.
  bool open() {
    const std::string address = sessionBusAddress();
    if (!address.starts_with("unix:")) return false;
    // The program's own handling of SIGPIPE stays as it is.
    dbus_connection_set_change_sigpipe(FALSE);
    DBusError error;
    dbus_error_init(&error);
    m_connection = dbus_connection_open_private(address.c_str(), &error);
    dbus_error_free(&error);
    if (m_connection == nullptr) return false;
    dbus_connection_set_exit_on_disconnect(m_connection, FALSE);
    return true;
  }

  // Sends a method call; a service that is not running is never started for it.
  Call call(const char* destination, const char* path, const char* interface, const char* method,
            const std::function<bool(DBusMessage*)>& addArguments = {}) {
    Message message(dbus_message_new_method_call(destination, path, interface, method));
    if (!message) return Call(nullptr);
    dbus_message_set_auto_start(message.get(), FALSE);
    if (addArguments && !addArguments(message.get())) return Call(nullptr);
    DBusPendingCall* pending = nullptr;
    if (!dbus_connection_send_with_reply(m_connection, message.get(), &pending, millisecondsLeft())) {
      return Call(nullptr);
    }
    return Call(pending);
  }

  // Waits until every call has its answer; false when the time is up or the bus has gone.
  bool waitFor(const std::vector<Call*>& calls) {
    for (;;) {
      dispatch();
      if (std::all_of(calls.begin(), calls.end(), [](Call* c) { return c->answered(); })) return true;
      if (!waitAWhile(m_deadline)) return false;
    }
  }

  // Hands every message read so far to its call.
  void dispatch() {
    while (dbus_connection_dispatch(m_connection) == DBUS_DISPATCH_DATA_REMAINS) {
    }
  }

  // Waits for the bus, at most a slice of the time left before until, then runs the work
  // between looks; false at once when that time is up, and when the bus has gone.
  bool waitAWhile(Clock::time_point until) {
    const int left = millisecondsUntil(std::min(until, m_deadline));
    if (left <= 0) return false;
    if (!dbus_connection_read_write(m_connection, std::min(left, kSliceMilliseconds))) return false;
    if (m_betweenLooks) m_betweenLooks();
    return true;
  }

  Clock::time_point deadline() const { return m_deadline; }

  // Hands what is still queued to the bus before the connection closes (the bus has answered
  // before, so it reads).
  void flush() { dbus_connection_flush(m_connection); }

 private:
  int millisecondsLeft() const { return millisecondsUntil(m_deadline); }

  DBusConnection* m_connection = nullptr;
  Clock::time_point m_deadline;
  const std::function<void()>& m_betweenLooks;
};

struct ObjectOf {
  std::string name;  // the connection's unique bus name
  std::string path;
};

bool addQuitAction(DBusMessage* message) {
  DBusMessageIter arguments;
  DBusMessageIter empty;
  const char* action = "quit";
  dbus_message_iter_init_append(message, &arguments);
  return dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &action) &&
         dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "v", &empty) &&
         dbus_message_iter_close_container(&arguments, &empty) &&
         dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &empty) &&
         dbus_message_iter_close_container(&arguments, &empty);
}

bool addFileQuit(DBusMessage* message) {
  const char* action = "file_quit";
  return dbus_message_append_args(message, DBUS_TYPE_STRING, &action, DBUS_TYPE_INVALID);
}

bool anyAnswer(DBusMessage*) { return true; }

bool answeredTrue(DBusMessage* reply) {
  auto done = firstArgument<dbus_bool_t>(reply, DBUS_TYPE_BOOLEAN);
  return done && *done;
}

// The ways to ask a program to quit, in the order they are tried.
struct QuitCall {
  const char* interface;
  const char* method;
  bool (*addArguments)(DBusMessage*);
  bool (*accepted)(DBusMessage* reply);
};
constexpr QuitCall kQuitCalls[] = {
    {"org.freedesktop.Application", "ActivateAction", addQuitAction, anyAnswer},
    {"org.kde.KMainWindow", "activateAction", addFileQuit, answeredTrue},
};
constexpr std::size_t kQuitCallCount = std::size(kQuitCalls);

using QuitTargets = std::array<std::vector<ObjectOf>, kQuitCallCount>;  // per kQuitCalls item

std::string childPath(const std::string& parent, const std::string& child) {
  return parent == "/" ? "/" + child : parent + "/" + child;
}

// The connections' objects that offer a quit, found through introspection from "/" down.
// Each answer is taken as it comes, so that a connection that never answers holds up no
// other. The walk ends when nothing is left to ask, once an object offers the first way and
// the connections that offer it have no object left to ask (a program may offer the second
// way beside the first), or at until (then with what it has found).
QuitTargets findQuitTargets(Bus& bus, const std::vector<std::string>& names, Clock::time_point until) {
  struct Asked {
    ObjectOf object;
    int depth;
    Call call;
  };
  std::list<Asked> asked;
  std::size_t count = 0;
  auto ask = [&](ObjectOf object, int depth) {
    if (count >= kMostObjects || depth >= kMostDepth) return;
    ++count;
    Call call = bus.call(object.name.c_str(), object.path.c_str(), "org.freedesktop.DBus.Introspectable",
                         "Introspect");
    asked.push_back({std::move(object), depth, std::move(call)});
  };
  for (const std::string& name : names) ask({name, "/"}, 0);

  QuitTargets targets;
  const auto walkGoesOn = [&] {
    if (asked.empty()) return false;
    if (targets[0].empty()) return true;
    return std::any_of(asked.begin(), asked.end(), [&](const Asked& pending) {
      return std::any_of(targets[0].begin(), targets[0].end(),
                         [&](const ObjectOf& offering) { return offering.name == pending.object.name; });
    });
  };
  while (walkGoesOn()) {
    bus.dispatch();
    std::vector<std::pair<ObjectOf, int>> children;
    for (auto it = asked.begin(); it != asked.end();) {
      if (!it->call.answered()) {
        ++it;
        continue;
      }
      Message reply = it->call.result();
      if (auto xml = firstArgument<const char*>(reply.get(), DBUS_TYPE_STRING)) {
        IntrospectedObject object = parseIntrospection(*xml);
        for (const std::string& interface : object.interfaces) {
          for (std::size_t way = 0; way < kQuitCallCount; ++way) {
            if (interface == kQuitCalls[way].interface) targets[way].push_back(it->object);
          }
        }
        for (const std::string& child : object.children) {
          children.push_back({{it->object.name, childPath(it->object.path, child)}, it->depth + 1});
        }
      }
      it = asked.erase(it);
    }
    for (auto& [object, depth] : children) ask(std::move(object), depth);
    if (walkGoesOn() && !bus.waitAWhile(until)) break;
  }
  return targets;
}

// The unique names of the connections that the process holds; none when the time runs out.
std::vector<std::string> connectionsOf(Bus& bus, int pid) {
  Call hello = bus.call(kBusName, kBusPath, kBusName, "Hello");
  Call list = bus.call(kBusName, kBusPath, kBusName, "ListNames");
  if (!bus.waitFor({&hello, &list})) return {};
  Message helloReply = hello.result();
  auto ownName = firstArgument<const char*>(helloReply.get(), DBUS_TYPE_STRING);
  if (!ownName) return {};
  Message listReply = list.result();
  std::vector<std::string> names;
  for (std::string& name : stringList(listReply.get())) {
    if (name.starts_with(':') && name != *ownName) names.push_back(std::move(name));
  }

  std::vector<Call> owners;
  for (const std::string& name : names) {
    const char* text = name.c_str();
    owners.push_back(bus.call(kBusName, kBusPath, kBusName, "GetConnectionUnixProcessID",
                              [text](DBusMessage* message) {
                                return dbus_message_append_args(message, DBUS_TYPE_STRING, &text,
                                                                DBUS_TYPE_INVALID) != 0;
                              }));
  }
  std::vector<Call*> waiting;
  for (Call& call : owners) waiting.push_back(&call);
  if (!bus.waitFor(waiting)) return {};
  std::vector<std::string> own;
  for (std::size_t i = 0; i < names.size(); ++i) {
    Message reply = owners[i].result();
    auto owner = firstArgument<dbus_uint32_t>(reply.get(), DBUS_TYPE_UINT32);
    if (owner && *owner == static_cast<dbus_uint32_t>(pid)) own.push_back(names[i]);
  }
  return own;
}

// Waits until none of the connections is on the bus any more (the program has quit), at most
// until the time given; whether they have all gone.
bool connectionsGone(Bus& bus, const std::vector<std::string>& names, Clock::time_point until) {
  for (;;) {
    std::vector<Call> looks;
    for (const std::string& name : names) {
      const char* text = name.c_str();
      looks.push_back(bus.call(kBusName, kBusPath, kBusName, "NameHasOwner", [text](DBusMessage* message) {
        return dbus_message_append_args(message, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) != 0;
      }));
    }
    std::vector<Call*> waiting;
    for (Call& look : looks) waiting.push_back(&look);
    if (!bus.waitFor(waiting)) return false;
    bool gone = true;
    for (Call& look : looks) {
      Message reply = look.result();
      const auto has = firstArgument<dbus_bool_t>(reply.get(), DBUS_TYPE_BOOLEAN);
      gone = gone && has && !*has;
    }
    if (gone) return true;
    if (!bus.waitAWhile(until)) return false;
  }
}

}  // namespace

bool requestQuitOverSessionBus(int pid, int timeoutMilliseconds, const std::function<void()>& betweenLooks) {
  if (pid <= 0) return false;
  Bus bus(Clock::now() + std::chrono::milliseconds(timeoutMilliseconds), betweenLooks);
  if (!bus.open()) return false;

  const std::vector<std::string> own = connectionsOf(bus, pid);
  if (own.empty()) return false;

  // The walk leaves time for the requests: a connection that never answers must not use up
  // the time of those that do.
  const Clock::duration reserve = std::min<Clock::duration>((bus.deadline() - Clock::now()) / 3, kRequestReserve);
  const QuitTargets targets = findQuitTargets(bus, own, bus.deadline() - reserve);
  // An answer that accepts means the program took the request; without an answer in time,
  // it has the request all the same. A program may answer a way and do nothing (kate takes
  // the application's quit and stays): only its connections' going away shows that it quits,
  // so while they stay, a little while after a taken request, the next way is asked too. (A
  // program that asks whether to save stays as well; a second way then asks it once more, or
  // is not offered.)
  bool taken = false;
  for (std::size_t way = 0; way < kQuitCallCount; ++way) {
    const QuitCall& quitCall = kQuitCalls[way];
    bool takenThisWay = false;
    for (const ObjectOf& object : targets[way]) {
      Call quit = bus.call(object.name.c_str(), object.path.c_str(), quitCall.interface,
                           quitCall.method, quitCall.addArguments);
      if (!bus.waitFor({&quit})) {
        bus.flush();
        return true;
      }
      Message reply = quit.result();
      if (reply && quitCall.accepted(reply.get())) {
        takenThisWay = true;
        break;
      }
    }
    taken = taken || takenThisWay;
    if (!takenThisWay || way + 1 == kQuitCallCount || targets[way + 1].empty()) continue;
    const Clock::time_point until = std::min(bus.deadline(), Clock::now() + kQuitShows);
    if (connectionsGone(bus, own, until)) return true;
  }
  return taken;
}

}  // namespace tavisto
