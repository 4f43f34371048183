// Two engines in one process, each started on an application of its own: neither sees the
// other's variables, data files, windows, latch or detail text, and a new engine starts from
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/error_latch.h"
#include "engine/core/memory.h"
#include "engine/core/process_env.h"
#include "engine/core/string_area.h"
#include "engine/data/record_buffer.h"
#include "engine/data/record_file.h"
#include "engine/data/record_keys.h"
#include "engine/lang/expression.h"
#include "engine/lang/variables.h"
#include "engine/shell/engine_start.h"
#include "engine/ui/headless_host.h"
#include "engine/ui/window_layer.h"
#include "shell_fixture.h"

namespace engine {
namespace {

// Module callback for EngineStart. Codes whose low four bits equal kModuleConfigure go to
// ModuleConfigure, so COCLCFIX.DAT is read. Every other code is accepted with kOk.
Status Module(uint16_t code) {
  if ((code & 0xF) == kModuleConfigure) return ModuleConfigure();
  return kOk;
}

// An engine with its own folder, process environment and window host.
struct Instance {
  // Every method below opens an EngineScope on this engine before touching engine state, so calls
  // on one Instance never reach the other's variables, files or windows.
  Engine engine;
  testing::TempFolder dir{false};
  testing::FakeProcessEnv env;
  HeadlessHost host;
  // The model is built on host. That is why host is declared before model: members are destroyed
  // in reverse order, so the model goes before the host it uses.
  WindowModel model{host};
  // Stays kNoWindow until Start opens the dialog. The test compares it with WinTop() under each
  // engine's scope.
  WinHandle window = kNoWindow;

  // Inside this engine's scope, the engine is released and the window host and process environment
  // pointers that Start set are cleared. Clearing them matters because model and env are destroyed
  // with this Instance.
  ~Instance() {
    EngineScope use(engine);
    EngineRelease();
    SetWindowHost(nullptr);
    SetProcessEnv(nullptr);
  }

  // Starts on a one-file application, writes one account and keeps `owner` in a variable, and
  // opens a window titled `owner`.
  void Start(const std::string& owner, const std::string& account) {
    EngineScope use(engine);
    // The current folder takes the data files, and accounts.FD is later expected there. The bin
    // folder beside it is the program folder, which holds the dictionary and the fixed
    // configuration.
    env.current = dir.path().string();
    env.program = (dir.path() / "bin").string();
    std::filesystem::create_directory(dir.path() / "bin");
    dir.Write("bin/CODICC.DAT", "01*  *00ACCOUNTS\r\n01       010 ACODE\r\n");
    dir.Write("bin/COCLCFIX.DAT", "FIXED=1\r\n");
    SetProcessEnv(&env);
    SetWindowHost(&model);
    SetMemoryLimits(512, 64);
    // kStartLoadDictionary makes the start read CODICC.DAT, so file 1 exists for FileOpen below.
    ASSERT_EQ(EngineStart(StrLit("ledger"), StrLit("COLDGR01:Orvendal"),
                          StrLit("Orvendal Accounts"), kStartLoadDictionary, &Module),
              kOk);
    ASSERT_EQ(FileOpen(1, 0), kOk);
    ASSERT_EQ(FieldSet(1, 1, StrView(account)), kOk);
    // A successful insert is reported here as kFound, not kOk.
    ASSERT_EQ(RecordInsert(1), kFound);
    // OWNER$ is what Owner() reads back through the expression evaluator, which checks that
    // variables stay with their own engine.
    ASSERT_EQ(VarAssign(StrLit("OWNER$"), StrView(owner), ValueKind::kString), kOk);
    Status status = kOk;
    window = WinOpen({.kind = kKindDialog, .title = StrView(owner)}, &status);
    ASSERT_NE(window, kNoWindow) << status;
  }

  std::string Owner() {
    EngineScope use(engine);
    // EvalText's result lives in the string area. The returned std::string is built before this
    // scope ends and releases that space, so the copy is taken while the text is still valid.
    StrAreaScope scope;
    const StrRef value = EvalText(StrLit("OWNER$"));
    // When evaluation yields a status instead of text, the function returns "<status N>". A
    // missing variable then shows its code in the failed EXPECT, rather than reading as an empty
    // owner.
    return value.IsStatus() ? "<status " + std::to_string(StrCheck(value)) + ">"
                            : std::string(value.view());
  }
  bool HasAccount(const std::string& account) {
    EngineScope use(engine);
    // Looks up the account through key 1 of file 1. Only kFound counts as present.
    return KeyFind(1, 1, StrView(account), 0) == kFound;
  }
  uint32_t Accounts() {
    EngineScope use(engine);
    // After the one insert in Start this is 1 for each engine. That would not hold if the two
    // engines shared an index.
    return IndexEntryCount(1);
  }
};

TEST(EngineInstanceTest, TwoEnginesKeepTheirOwnVariablesFilesAndWindows) {
  // Both instances are on the heap, so that b can be destroyed half-way through the test while a
  // is still checked afterwards.
  auto a = std::make_unique<Instance>();
  auto b = std::make_unique<Instance>();
  a->Start("Almendra", "A100");
  b->Start("Bellota", "B200");

  EXPECT_EQ(a->Owner(), "Almendra");
  EXPECT_EQ(b->Owner(), "Bellota");
  EXPECT_TRUE(a->HasAccount("A100"));
  EXPECT_FALSE(a->HasAccount("B200"));
  EXPECT_TRUE(b->HasAccount("B200"));
  EXPECT_FALSE(b->HasAccount("A100"));
  EXPECT_EQ(a->Accounts(), 1u);
  EXPECT_EQ(b->Accounts(), 1u);
  {
    EngineScope use(a->engine);
    EXPECT_EQ(WinTop(), a->window);
  }
  {
    EngineScope use(b->engine);
    EXPECT_EQ(WinTop(), b->window);
    // Destroyed under B's scope. The next block checks that A's top window is still A's own
    // dialog.
    WinDestroy(b->window);
  }
  {
    // Closing B's window leaves A's open.
    EngineScope use(a->engine);
    EXPECT_EQ(WinTop(), a->window);
  }
  // Each one's records reached its own folder.
  EXPECT_TRUE(std::filesystem::exists(a->dir.path() / "accounts.FD"));
  EXPECT_TRUE(std::filesystem::exists(b->dir.path() / "accounts.FD"));
  // Runs B's destructor, which includes EngineRelease. A's variable and index count must survive
  // this.
  b.reset();
  EXPECT_EQ(a->Owner(), "Almendra");
  EXPECT_EQ(a->Accounts(), 1u);
}

TEST(EngineInstanceTest, AnErrorAndItsDetailStayWithTheEngineThatHadThem) {
  Engine first;
  Engine second;
  {
    EngineScope use(first);
    ASSERT_EQ(MemoryStart(), kOk);
    SetDetail(StrLit("only in the first"));
    // Records an error and a detail text in the first engine only. The second engine, started
    // after it, must see code 0 and empty detail.
    LatchRecord(kLatchFirst, kSiteDataFile, kBadInputData);
  }
  {
    EngineScope use(second);
    ASSERT_EQ(MemoryStart(), kOk);
    EXPECT_EQ(LatchedCode(), 0);
    EXPECT_EQ(std::string(DetailText().view()), "");
    EXPECT_EQ(MemoryStop(), 0);
  }
  EngineScope use(first);
  EXPECT_EQ(LatchedCode(), kBadInputData);
  EXPECT_EQ(std::string(DetailText().view()), "only in the first");
  // The first engine's detail is cleared before memory is stopped, as in the other blocks that
  // stop memory with nothing left to release.
  DetailClear();
  EXPECT_EQ(MemoryStop(), 0);
}

// Engine::Part<T>() makes a T on first use and returns that same object on later calls, as the
// address check shows. When the engine is destroyed, its parts go in the reverse of their making:
// First is made before Second, so the log reads "second first ".
TEST(EngineInstanceTest, PartsGoWithTheirEngineInTheReverseOfTheirMaking) {
  std::string log;
  struct First {
    std::string* log = nullptr;
    ~First() {
      if (log) *log += "first ";
    }
  };
  struct Second {
    std::string* log = nullptr;
    ~Second() {
      if (log) *log += "second ";
    }
  };
  {
    Engine engine;
    engine.Part<First>().log = &log;
    engine.Part<Second>().log = &log;
    EXPECT_EQ(&engine.Part<First>(), &engine.Part<First>());
    // The other engine's First is a separate object whose log stays null. Its destructor therefore
    // writes nothing, and the log holds only two words.
    Engine other;
    EXPECT_NE(&other.Part<First>(), &engine.Part<First>());
    EXPECT_EQ(other.Part<First>().log, nullptr);
  }
  EXPECT_EQ(log, "second first ");
}

}  // namespace
}  // namespace engine
