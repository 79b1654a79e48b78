// Games from tests/games, built with the builder and run headless for a
// fixed number of steps: what they print shows the order of events, rooms
// and saved games.
#include "e2e_util.h"

using namespace e2e;

namespace {

// Builds tests/games/<name>, runs it for `steps` steps and returns the
// lines it printed; the run must end normally without a message.
std::string Printed(const Scratch& s, const std::string& name, int steps) {
  RunResult b = RunProgram(PackPath(), {(TestGamesDir() / name).string(), "-o", "game.kvg"}, s.Path());
  EXPECT_EQ(b.status, 0) << b.err;
  RunResult r = s.RunGame(s / "game.kvg", {"--steps", std::to_string(steps), "--fast", "--seed", "1"});
  EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
  EXPECT_EQ(r.err, "") << name;
  return r.out;
}

}  // namespace

TEST(Running, EventsComeInTheirOrder) {
  Scratch s;
  const std::string out = Printed(s, "event_order", 2);
  EXPECT_EQ(out,
            "a creation code\n"
            "a create\n"
            "b create\n"
            "a game start\n"
            "b game start\n"
            "room creation code\n"
            "a room start\n"
            "b room start\n"
            // Step 1: the alarm set to 1 fires, the one set to 0 never
            // does; the child runs its own step and then the inherited one.
            "a begin step\n"
            "b begin step\n"
            "b moment 0\n"
            "a alarm 0\n"
            "b alarm 0\n"
            "a step\n"
            "b own step\n"
            "b step\n"
            "a end step\n"
            "b end step\n"
            // Step 2.
            "a begin step\n"
            "b begin step\n"
            "b moment 1\n"
            "a step\n"
            "b own step\n"
            "b step\n"
            "a end step\n"
            "b end step\n"
            // The end of the game.
            "a room end\n"
            "b room end\n"
            "a game end\n"
            "b game end\n");
}

TEST(Running, PersistentInstancesTravelAndSavedGamesComeBack) {
  Scratch s;
  const std::string out = Printed(s, "rooms_and_saves", 20);
  EXPECT_EQ(out,
            "keeper create\n"
            "local create\n"
            "keeper in a\n"
            "keeper room end\n"
            // Carried into rm_b without a create event.
            "keeper in b\n"
            // Saved, changed, loaded: no events run on loading.
            "restored\n"
            "keeper room end\n"
            // rm_a is built again; the keeper's placed copy gives way to
            // the one that comes back.
            "local create\n"
            "keeper in a\n"
            "keeper room end\n");
  EXPECT_TRUE(fs::exists(s / "s.sav"));
}

TEST(Running, StepsMoveAnimateAndKeepTheirTime) {
  Scratch s;
  const std::string out = Printed(s, "steps_and_animation", 45);
  EXPECT_EQ(out,
            "image 0\n"
            "moved with friction\n"
            // Two images a step through three: the animation wraps after
            // the second and third steps.
            "image 2\n"
            "animation end\n"
            "image 1\n"
            "animation end\n"
            "fps 30\n"
            "two instances\n");
}

TEST(Running, APersistentRoomKeepsItsInstancesUntilItIsNoLongerPersistent) {
  Scratch s;
  const std::string out = Printed(s, "persistent_room", 20);
  EXPECT_EQ(out,
            "counter create\n"
            "room start a\n"
            "counter room end\n"
            "room start b\n"
            // Back in the kept room: room start, no create.
            "room start a\n"
            "counter room end\n"
            "counter create\n"
            "room start a\n"
            "counter room end\n");
}

TEST(Running, F5SavesF6LoadsAndEscapeEnds) {
  Scratch s;
  const std::string out = Printed(s, "save_keys", 20);
  // No room start after the load; Escape ends the game with its events.
  EXPECT_EQ(out, "room start\nrestored\ngame end\n");
  EXPECT_TRUE(fs::exists(s / "_save505.sav"));
}

TEST(Running, ABallBouncesBetweenSolidWallsAndMutualCollisionsRunTwice) {
  Scratch s;
  const std::string out = Printed(s, "bounce", 8);
  // Two balls that meet run both collision events twice a step: once as
  // (A, B) and once as (B, A).
  const std::string meeting =
      "ball 100002 meets 100003\nball 100003 meets 100002\nball 100003 meets 100002\nball 100002 meets 100003\n";
  // The first ball runs from 20 at 6 a step between walls at 0 and 40; at
  // a wall it goes back to where it was and leaves with its new speed.
  // The pair (ball, wall) comes before (ball, ball).
  std::string want;
  for (const char* step : {"26", "32", "*26", "20", "14", "8", "*14", "20"})
    want += step[0] == '*' ? "bounce\n" + meeting + (step + 1) + "\n" : meeting + step + "\n";
  EXPECT_EQ(out, want);
}

TEST(Running, ARestartStartsOverWithNewIdsAndTheHealthItHad) {
  Scratch s;
  const std::string out = Printed(s, "restart", 3);
  // Score and lives start again; health keeps its value; the id counter
  // goes on; data structures outlive the restart.
  EXPECT_EQ(out,
            "spawn 100002\n"
            "game start, score 0, lives -1, health 100\n"
            "game end\n"
            "spawn 100003\n"
            "game start, score 0, lives -1, health 50\n"
            "game end\n");
}
