// Multiplayer sessions between runner processes on the loopback address:
// creating, finding and joining, the player lists, shared data, messages
// both ways (guaranteed and not), leaving, a host that leaves with its
// session moving to another player, and a host that keeps playing while a
// stranger sends it garbage.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "e2e_util.h"
#include "multiplayer/DPlay_Low.h"
#include "platform/Platform_Net.h"

using namespace e2e;

namespace {

constexpr const char* kGuid = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

// One game for every role: the first parameter names the role, the second
// the session port. Each role is a state machine in the step event; all
// of them print what they see.
constexpr const char* kCreate = R"(
role = parameter_string(1);
show_debug_message(role + ' connect ' + string(mplay_init_tcpip('127.0.0.1:' + parameter_string(2))));
state = 0;
t = 0;
)";

constexpr const char* kListScript = R"(
var s, i, n;
n = mplay_player_find();
s = 'players';
for (i = 0; i < n; i += 1) s += ' ' + mplay_player_name(i) + '=' + string(mplay_player_id(i));
return s;
)";

constexpr const char* kReceiveAll = R"(
while (mplay_message_receive(0))
  show_debug_message('got ' + string(mplay_message_id()) + ' ' + string(mplay_message_value()) + ' from '
                     + mplay_message_name() + ' ' + string(mplay_message_player()));
)";

constexpr const char* kStep = R"(
// The language evaluates both sides of && and ||: calls that wait or take
// something go inside their own blocks.
t += 1;
// Searches wait half a second: a player looks now and then.
looking = state == 0 && t mod 10 == 1;
if (role == 'host') {
  if (state == 0) {
    show_debug_message('create ' + string(mplay_session_create('Duel', 0, 'Hosty')) + ' status ' + string(mplay_session_status()));
    state = 1;
  } else if (state == 1) {
    if (mplay_player_find() == 2) {
      show_debug_message(scr_list());
      mplay_data_mode(1);
      show_debug_message('write ' + string(mplay_data_write(5, 'shared')));
      show_debug_message('send ' + string(mplay_message_send_guaranteed(0, 7, 'to all')));
      show_debug_message('send ' + string(mplay_message_send('Joey', 8, 3.5)));
      show_debug_message('send ' + string(mplay_message_send('Nobody', 8, 3.5)));
      state = 2;
    }
  } else if (state == 2) {
    if (mplay_message_count(0) >= 2) {
      scr_receive_all();
      mplay_session_end();
      show_debug_message('left ' + string(mplay_session_status()));
      game_end();
    }
  }
}
if (role == 'join') {
  if (looking) {
    if (mplay_session_find() > 0) {
      show_debug_message('found ' + mplay_session_name(0) + ' [' + mplay_session_name(1) + ']');
      show_debug_message('join ' + string(mplay_session_join(0, 'Joey')) + ' status ' + string(mplay_session_status()));
      show_debug_message(scr_list());
      state = 1;
    }
  } else if (state == 1) {
    if (mplay_message_count(0) >= 2) if (string(mplay_data_read(5)) == 'shared') {
      show_debug_message('data ' + mplay_data_read(5) + ' ' + string(mplay_data_read(6)));
      scr_receive_all();
      mplay_message_send_guaranteed('Hosty', 9, 'reply');
      mplay_message_send(1, 10, 42);
      state = 2;
    }
  } else if (state == 2) {
    if (mplay_player_find() == 1) {
      show_debug_message('host gone');
      game_end();
    }
  }
}

// Three players and a host that leaves its session to the next one; each
// waits for the one before it to be in, so that the ids come in order.
if (role == 'hal') {
  if (state == 0) {
    mplay_session_mode(1);
    show_debug_message('create ' + string(mplay_session_create('Moving', 0, 'Hal')));
    state = 1;
  } else if (state == 1) {
    if (mplay_player_find() == 3) {
      show_debug_message(scr_list());
      state = 2;
      alarm[0] = 15;
    }
  }
}
if (role == 'amy') {
  if (looking) {
    if (mplay_session_find() > 0) {
      show_debug_message('join ' + string(mplay_session_join(0, 'Amy')));
      f = file_text_open_write('amy-in');
      file_text_close(f);
      state = 1;
    }
  } else if (state == 1) {
    if (mplay_player_find() == 3) {
      show_debug_message(scr_list());
      mplay_message_send_guaranteed('Bea', 20, 'hi Bea');
      state = 2;
    }
  } else if (state == 2) {
    if (mplay_player_find() == 2) {
      show_debug_message('host gone ' + scr_list());
      state = 3;
    }
  } else if (state == 3) {
    if (mplay_player_find() == 3) {
      show_debug_message(scr_list());
      state = 4;
    }
  } else if (state == 4) {
    if (mplay_message_receive('Cy')) {
      show_debug_message('got ' + string(mplay_message_value()) + ' from ' + mplay_message_name());
      state = 5;
      alarm[1] = 30;
    }
  }
}
if (role == 'bea') {
  if (looking) {
    if (file_exists('amy-in')) if (mplay_session_find() > 0) {
      show_debug_message('join ' + string(mplay_session_join(0, 'Bea')));
      state = 1;
    }
  } else if (state == 1) {
    if (mplay_message_receive(0)) {
      show_debug_message('got ' + string(mplay_message_value()) + ' from ' + mplay_message_name());
      state = 2;
    }
  } else if (state == 2) {
    mplay_player_find();
    if (mplay_player_name(1) != 'Hal') if (mplay_player_name(2) != 'Hal') {
      show_debug_message('host gone');
      state = 3;
    }
  } else if (state == 3) {
    if (mplay_player_find() == 3) {
      show_debug_message(scr_list());
      game_end();
    }
  }
}
// A player that vanishes without a word: the host notices in time.
if (role == 'watch') {
  if (state == 0) {
    mplay_session_create('Quiet', 0, 'Watcher');
    state = 1;
  } else if (state == 1) {
    if (mplay_player_find() == 2) {
      show_debug_message(scr_list());
      state = 2;
      since = current_time;
    }
  } else if (state == 2) {
    if (mplay_player_find() == 1) {
      gone = (current_time - since) / 1000;
      if (gone >= 1) if (gone <= 12) show_debug_message('timed out');
      game_end();
    }
  }
}
if (role == 'mute') {
  if (looking) {
    if (mplay_session_find() > 0) {
      mplay_session_join(0, 'Mute');
      f = file_text_open_write('mute-in');
      file_text_close(f);
      state = 1;
    }
  }
}
if (role == 'cy') {
  if (looking) {
    if (file_exists('host-left')) if (mplay_session_find() > 0) {
      show_debug_message('found ' + mplay_session_name(0));
      show_debug_message('join ' + string(mplay_session_join(0, 'Cy')));
      show_debug_message(scr_list());
      mplay_message_send_guaranteed('Amy', 30, 'hello new host');
      state = 1;
      alarm[1] = 30;
    }
  }
}
)";

// The host of the three leaves, tells the fourth it has, and ends.
constexpr const char* kHalLeaves = R"(
mplay_session_end();
f = file_text_open_write('host-left');
file_text_close(f);
game_end();
)";

fs::path BuildGame(const Scratch& s) {
  WriteText(s / "project" / "game.json", std::string(R"({
  "game_id": 4321, "guid": ")") + kGuid + R"(",
  "scripts": [{"name": "scr_list", "file": "list.kvs"}, {"name": "scr_receive_all", "file": "receive.kvs"}],
  "objects": [{"name": "obj_player", "events": [
    {"type": "create", "actions": [{"code_file": "create.kvs"}]},
    {"type": "step", "actions": [{"code_file": "step.kvs"}]},
    {"type": "alarm", "number": 0, "actions": [{"code_file": "hal_leaves.kvs"}]},
    {"type": "alarm", "number": 1, "actions": [{"code": "game_end();"}]}
  ]}],
  "rooms": [{"name": "rm", "width": 64, "height": 64, "instances": [{"object": "obj_player"}]}],
  "room_order": ["rm"]
})");
  WriteText(s / "project" / "create.kvs", kCreate);
  WriteText(s / "project" / "step.kvs", kStep);
  WriteText(s / "project" / "list.kvs", kListScript);
  WriteText(s / "project" / "receive.kvs", kReceiveAll);
  WriteText(s / "project" / "hal_leaves.kvs", kHalLeaves);
  RunResult b = RunProgram(PackPath(), {"project", "-o", "game.kvg"}, s.Path());
  EXPECT_EQ(b.status, 0) << b.err;
  return s / "game.kvg";
}

// A port nobody uses now.
// A session port nobody uses now, below the range the system hands out for
// ports of its own choosing: the players' own ports, chosen by the system,
// can then never take it while a session moves from host to host.
std::string FreePort() {
  static uint32_t next = 20000 + static_cast<uint32_t>(::getpid()) % 5000 * 2;
  for (int tries = 0; tries < 1000; ++tries) {
    const uint16_t port = static_cast<uint16_t>(next);
    next = next + 7 >= 32000 ? 20000 + next % 7 : next + 7;
    if (platform::net::CHost::Create(port)) return std::to_string(port);
  }
  return "6511";
}

// Runs one player of the game from its own folder (each process keeps its
// output there; the game itself works in the folder of the game file, where
// the players leave each other word), up to 15 seconds of steps and searches; `whileRunning` may start the
// next player.
RunResult Play(const Scratch& s, const fs::path& game, const std::string& role, const std::string& port,
               const std::function<void()>& whileRunning = {}, std::vector<std::string> extra = {}) {
  const fs::path dir = s / role;
  fs::create_directories(dir / "tmp");
  std::vector<std::string> args = {"--headless", "--steps", "450"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.insert(args.end(), {game.string(), role, port});
  bool started = false;
  return RunProgram(RunnerPath(), args, dir, {{"TMPDIR", (dir / "tmp").string()}}, [&](int) {
    if (started || !whileRunning) return;
    started = true;
    whileRunning();
  });
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines, with those whose order the network may swap sorted among
// themselves (every line from `from` to the one before `to`).
std::vector<std::string> Settled(std::vector<std::string> lines, const std::string& from, const std::string& to) {
  auto begin = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(from, 0) == 0; });
  auto end = std::find_if(begin, lines.end(), [&](const std::string& l) { return l.rfind(to, 0) == 0; });
  std::sort(begin, end);
  return lines;
}

TEST(Multiplayer, TwoPlayersPlayASessionOnLoopback) {
  Scratch s;
  const fs::path game = BuildGame(s);
  const std::string port = FreePort();
  RunResult join;
  RunResult host = Play(s, game, "host", port, [&] { join = Play(s, game, "join", port); });

  EXPECT_EQ(host.status, 0) << host.err;
  EXPECT_EQ(Settled(Lines(host.out), "got", "left"),
            (std::vector<std::string>{"host connect 1", "create 1 status 1", "players Hosty=1 Joey=2", "write 1",
                                      "send 1", "send 1", "send 0", "got 10 42 from Joey 2",
                                      "got 9 reply from Joey 2", "left 0"}));
  EXPECT_EQ(join.status, 0) << join.err;
  EXPECT_EQ(Settled(Lines(join.out), "got", "host gone"),
            (std::vector<std::string>{"join connect 1", "found Duel []", "join 1 status 2", "players Joey=2 Hosty=1",
                                      "data shared 0", "got 7 to all from Hosty 1", "got 8 3.50 from Hosty 1",
                                      "host gone"}));
}

TEST(Multiplayer, AMovingSessionKeepsGoingWhenItsHostLeaves) {
  Scratch s;
  const fs::path game = BuildGame(s);
  const std::string port = FreePort();
  RunResult amy, bea, cy;
  RunResult hal = Play(s, game, "hal", port, [&] {
    amy = Play(s, game, "amy", port, [&] {
      bea = Play(s, game, "bea", port, [&] { cy = Play(s, game, "cy", port); });
    });
  });
  EXPECT_EQ(hal.out, "hal connect 1\ncreate 1\nplayers Hal=1 Amy=2 Bea=3\n") << hal.err;
  // Amy has the smallest id left: she lets Cy in on the session port.
  EXPECT_EQ(amy.out,
            "amy connect 1\njoin 1\nplayers Amy=2 Hal=1 Bea=3\nhost gone players Amy=2 Bea=3\n"
            "players Amy=2 Bea=3 Cy=4\ngot hello new host from Cy\n")
      << amy.err;
  EXPECT_EQ(bea.out, "bea connect 1\njoin 1\ngot hi Bea from Amy\nhost gone\nplayers Bea=3 Amy=2 Cy=4\n") << bea.err;
  EXPECT_EQ(cy.out, "cy connect 1\nfound Moving\njoin 1\nplayers Cy=4 Amy=2 Bea=3\n") << cy.err;
}

TEST(Multiplayer, APlayerThatStopsAnsweringTimesOut) {
  Scratch s;
  const fs::path game = BuildGame(s);
  const std::string port = FreePort();
  RunResult mute;
  RunResult watch = Play(s, game, "watch", port, [&] {
    const fs::path dir = s / "mute";
    fs::create_directories(dir / "tmp");
    mute = RunProgram(RunnerPath(), {"--headless", "--steps", "450", game.string(), "mute", port}, dir,
                      {{"TMPDIR", (dir / "tmp").string()}}, [&](int pid) {
                        if (fs::exists(s / "mute-in")) kill(pid, SIGKILL);
                      });
  });
  EXPECT_EQ(mute.status, 128 + SIGKILL);
  EXPECT_EQ(watch.status, 0) << watch.err;
  EXPECT_EQ(watch.out, "watch connect 1\nplayers Watcher=1 Mute=2\ntimed out\n");
}

// Garbage of every kind at a host while it plays: it keeps running and a
// real player still joins and plays.
TEST(Multiplayer, AHostShrugsOffMalformedPacketsAndStrangers) {
  Scratch s;
  const fs::path game = BuildGame(s);
  const std::string port = FreePort();
  const platform::net::Address host{platform::net::kLoopback, static_cast<uint16_t>(std::stoi(port))};
  RunResult join;
  RunResult hostRun = Play(
      s, game, "host", port,
      [&] {
        // Give the host time to open its session.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        platform::net::HostLimits big;
        big.largestPacket = 1 << 20;
        auto client = platform::net::CHost::Create(0, big);
        ASSERT_TRUE(client);
        // Datagrams outside any connection.
        client->SendDatagram(host, {1, 2, 3});
        client->SendDatagram(host, {'K', 'V', 'M', 'Q', 1, 0});
        client->SendDatagram(host, dplay::EncodeQuery(dplay::RSessionQuery{}));  // another game: no answer
        std::optional<platform::net::PeerHandle> peer = client->Connect(host);
        ASSERT_TRUE(peer);
        std::vector<platform::net::Event> events;
        for (int i = 0; i < 200 && !client->Connected(*peer); ++i) client->Service(events, 10);
        ASSERT_TRUE(client->Connected(*peer));
        const dplay::Bytes message = dplay::EncodeGamePacket(dplay::EncodeGameMessage({true, 1, RValue(1.0)}));
        std::vector<dplay::Bytes> junk = {
            {},
            {9, 9, 9},
            {dplay::kProtocolVersion, 2, 0xFF},                       // a welcome nobody asked for, cut short
            dplay::EncodeWelcome(dplay::RWelcome{}),                  // a welcome nobody asked for
            dplay::EncodeJoined(dplay::RPlayerInfo{7, "x", 0, 1, 1}), // only the host announces players
            dplay::EncodePeerHello(dplay::RPeerHello{}),              // a token nobody was given
            dplay::EncodeGamePacket({1, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0x7F}),  // a length that lies
            dplay::Bytes(70000, 6),                                   // over the limit of a packet
        };
        for (const dplay::Bytes& j : junk) client->Send(*peer, j, true);
        // A flood from a connection that never said who it is.
        for (int i = 0; i < 3000; ++i) client->Send(*peer, message, i % 2 == 0);
        client->Service(events, 50);
        join = Play(s, game, "join", port);
      },
      {"--verbose"});
  EXPECT_EQ(hostRun.status, 0) << hostRun.err;
  EXPECT_NE(hostRun.out.find("got 9 reply from Joey"), std::string::npos) << hostRun.out;
  EXPECT_NE(hostRun.err.find("Multiplayer: dropped"), std::string::npos) << hostRun.err;
  EXPECT_EQ(join.status, 0) << join.err;
  EXPECT_NE(join.out.find("host gone"), std::string::npos) << join.out;
}

}  // namespace
