/*
 * Exercises the folder monitor against real folders: starting, reporting changes, stopping with or
 * without keeping them, and ending by itself on an error. A worker thread hands its events to the
 * GUI poster, which GuiQueue replaces by a queue, so handlers run on the test's thread and just
 * while it pumps. Seen collects what the handlers report. A monitor must be set up before Start,
 * and GuiQueue and Seen are declared ahead of it so that they outlive it.
 */
#include "jobs/auto/FolderMon.h"
#include "platform/DirWatcher.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <vector>

#include "GuiQueue.h"
#include "platform/FileIo.h"
#include "platform/JobFolders.h"
#include "platform/MountTable.h"
#include "platform/TempDir.h"

namespace kv {
namespace {

// Keeps the events in order of delivery and, apart from them, the state messages: "an" for
// activated, "aus" for deactivated, both with the monitor's Index, and "Fehler" with the error
// text.
struct Seen {
  std::vector<std::pair<TFolderAction, std::string>> events;
  std::vector<std::string> log;
  bool Has(TFolderAction a, const std::string& name) const {
    return std::find(events.begin(), events.end(), std::pair{a, name}) != events.end();
  }
};

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

constexpr TFolderChangeKinds kNamesAndWrites =
    FolderKindBit(fckFileName) | FolderKindBit(fckDirName) | FolderKindBit(fckLastWrite);

void Attach(TFolderMon& m, Seen& s) {
  // The handlers hold a reference to s, so s has to live until the monitor's destructor has
  // finished, as that can still call OnDeactivated.
  m.OnChange = [&s](TFolderMon&, const TFolderItemInfo& i) { s.events.emplace_back(i.Action, i.FileName); };
  m.OnActivated = [&s](TFolderMon& mon) { s.log.push_back("an " + std::to_string(mon.Index)); };
  m.OnDeactivated = [&s](TFolderMon& mon) { s.log.push_back("aus " + std::to_string(mon.Index)); };
  m.OnError = [&s](TFolderMon&, const Status& st) { s.log.push_back("Fehler " + st.text); };
}

Status StartOn(TFolderMon& m, Seen& s, const std::string& folder) {
  Attach(m, s);
  m.SetFolder(folder);
  m.SetFilter(kNamesAndWrites);
  return m.Start();
}

// A refused start must return its text and leave no trace: the monitor stays inactive and no
// handler is called, not even OnError. When both the filter and the folder are wrong, the filter
// is named.
TEST(FolderMon, StartRefusesEmptyFilterAndMissingFolder) {
  test::GuiQueue gui;
  test::TempDir dir;
  struct Case {
    std::string folder;
    TFolderChangeKinds filter;
    const char* text;
  } cases[] = {
      {dir.Root(), 0, "Keine Ereignis zum Monitoring angegeben"},
      {dir.Path("missing"), 0, "Keine Ereignis zum Monitoring angegeben"},  // filter first
      {dir.Path("missing"), kNamesAndWrites, "Kein existierender Ordner angegeben"},
      {"", kNamesAndWrites, "Kein existierender Ordner angegeben"},
  };
  for (const auto& c : cases) {
    Seen s;
    TFolderMon m;
    Attach(m, s);
    m.SetFolder(c.folder);
    m.SetFilter(c.filter);
    const Status st = m.Start();
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.text, c.text);
    EXPECT_FALSE(m.IsActive());
    EXPECT_TRUE(s.log.empty());
  }
}

TEST(FolderMon, SettingsChangeOnlyWhileInactive) {
  test::GuiQueue gui;
  test::TempDir dir;
  TFolderMon m;
  m.SetFolder(dir.Root());
  m.SetFilter(kNamesAndWrites);
  ASSERT_TRUE(m.Start().ok());
  // Setting the value that is already in force is allowed on a running monitor; just a real change
  // throws. The folder has its own message, while the filter and the subtree switch share the
  // other one.
  EXPECT_NO_THROW(m.SetFolder(dir.Root()));
  EXPECT_NO_THROW(m.SetFilter(kNamesAndWrites));
  EXPECT_NO_THROW(m.SetWatchSubtree(false));
  try {
    m.SetFolder(dir.Path("other"));
    // Reached only if SetFolder did not throw; without it a missing exception would pass
    // unnoticed.
    ADD_FAILURE();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Monitor ist schon aktiv.");
  }
  for (auto change : {std::function<void()>([&] { m.SetFilter(FolderKindBit(fckSize)); }),
                      std::function<void()>([&] { m.SetWatchSubtree(true); })}) {
    try {
      change();
      ADD_FAILURE();
    } catch (const std::logic_error& e) {
      EXPECT_STREQ(e.what(), "Monitor muß erst deaktiviert werden.");
    }
  }
  // After Stop the same change that threw before is accepted.
  m.Stop();
  m.SetWatchSubtree(true);
  EXPECT_TRUE(m.WatchSubtree());
}

TEST(FolderMon, ReportsCreateModifyDeleteRenameInFolderAndSubFolder) {
  test::GuiQueue gui;
  test::TempDir dir;
  ASSERT_TRUE(dir.MakeDir("sub"));
  WriteFile(dir.Path("gone.txt"), "x");
  WriteFile(dir.Path("sub/old.txt"), "x");
  Seen s;
  TFolderMon m;
  // An Index other than the default 0 shows that the log texts carry the monitor's own number.
  m.Index = 7;
  Attach(m, s);
  m.SetFolder(dir.Root());
  m.SetFilter(kNamesAndWrites);
  m.SetWatchSubtree(true);
  ASSERT_TRUE(m.Start().ok());
  EXPECT_EQ(s.log, std::vector<std::string>{"an 7"});

  WriteFile(dir.Path("new.txt"), "1");
  WriteFile(dir.Path("sub/inner.txt"), "2");
  ASSERT_EQ(::unlink(dir.Path("gone.txt").c_str()), 0);
  ASSERT_EQ(std::rename(dir.Path("sub/old.txt").c_str(), dir.Path("sub/renamed.txt").c_str()), 0);
  ASSERT_TRUE(dir.MakeDir("later"));
  // "later" did not exist when the watch began, so this file is reported just if new subfolders
  // join the watch. It is also the last change made, and waiting for it gives the earlier events
  // time to arrive.
  WriteFile(dir.Path("later/x.txt"), "3");
  ASSERT_TRUE(gui.PumpUntil([&] { return s.Has(faAdded, "later/x.txt"); }));

  EXPECT_TRUE(s.Has(faAdded, "new.txt"));
  EXPECT_TRUE(s.Has(faModified, "new.txt"));
  EXPECT_TRUE(s.Has(faAdded, "sub/inner.txt"));
  EXPECT_TRUE(s.Has(faRemoved, "gone.txt"));
  EXPECT_TRUE(s.Has(faAdded, "later"));
  auto it = std::find(s.events.begin(), s.events.end(), std::pair{faRenamedOld, std::string("sub/old.txt")});
  ASSERT_NE(it, s.events.end());
  // The new name must follow the old one directly, because a handler can pair the two halves of a
  // rename by their order alone. The check keeps the next line from reading past the end.
  ASSERT_NE(it + 1, s.events.end());
  EXPECT_EQ(*(it + 1), (std::pair{faRenamedNew, std::string("sub/renamed.txt")}));

  m.Stop();
  EXPECT_FALSE(m.IsActive());
  EXPECT_EQ(s.log.back(), "aus 7");
}

// A monitor on a folder of a share watches the share's mount, one on a drive letter the
// folder of its link; the monitor still names the folder as the job does. A share that is
// not mounted is never watched as the local folder of its name.
TEST(FolderMon, AFolderOnAShareOrADriveIsWatchedWhereItLies) {
  test::GuiQueue gui;
  test::TempDir dir;
  for (const char* d : {"mnt/eingang", "laufwerk/eingang", "drives"}) std::filesystem::create_directories(dir.Path(d));
  // The link drives/X stands for drive X:, so "X:\eingang" leads to laufwerk/eingang.
  ASSERT_EQ(::symlink(dir.Path("laufwerk").c_str(), dir.Path("drives/X").c_str()), 0);
  const std::string mnt = dir.Path("mnt");
  const std::string drives = dir.Path("drives");
  struct Places {
    Places(const std::string& mountPoint, const std::string& links) {
      // One line in the format of Linux's mountinfo, which says that the share //nas/daten is
      // mounted on mnt.
      SetMountTableForTesting([mountPoint] { return "40 22 0:40 / " + mountPoint + " rw - cifs //nas/daten rw\n"; });
      SetDriveLinkFolderSource([links] { return links; });
    }
    // A destructor resets the two sources even when an ASSERT leaves the test early, so later
    // tests do not see this mount table.
    ~Places() {
      SetMountTableForTesting(nullptr);
      SetDriveLinkFolderSource(nullptr);
    }
  } places(mnt, drives);
  struct Case {
    const char* name;
    std::string folder;   // as the job names it
    std::string lies;     // where a new file is put; empty: the monitor does not start
  } cases[] = {
      {"a share's folder", "//nas/daten/eingang", dir.Path("mnt/eingang")},
      {"a share written with backslashes", "\\\\nas\\daten\\eingang", dir.Path("mnt/eingang")},
      {"a drive letter's folder", "X:\\eingang", dir.Path("laufwerk/eingang")},
      {"a share that is not mounted", "/" + dir.Path("mnt/eingang"), ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seen s;
    TFolderMon m;
    const Status st = StartOn(m, s, c.folder);
    // Folder() returns the job's spelling, backslashes included, and not the place that is really
    // watched; this holds for a refused start too.
    EXPECT_EQ(m.Folder(), c.folder);
    if (c.lies.empty()) {
      EXPECT_EQ(st.text, "Kein existierender Ordner angegeben");
      EXPECT_FALSE(m.IsActive());
      continue;
    }
    ASSERT_TRUE(st.ok()) << st.text;
    // The first two cases share mnt/eingang. A fresh name, neu1.txt and then neu2.txt, makes sure
    // that a file is added and not just overwritten.
    const std::string name = "neu" + std::to_string(++n) + ".txt";
    WriteFile(c.lies + "/" + name, "x");
    EXPECT_TRUE(gui.PumpUntil([&] { return s.Has(faAdded, name); }));
    m.Stop();
  }
}

TEST(FolderMon, SubFolderIsQuietWithoutWatchSubtree) {
  test::GuiQueue gui;
  test::TempDir dir;
  ASSERT_TRUE(dir.MakeDir("sub"));
  Seen s;  // outlives the monitor, whose destructor reports
  TFolderMon m;
  Attach(m, s);
  m.SetFolder(dir.Root());
  m.SetFilter(kNamesAndWrites);
  ASSERT_TRUE(m.Start().ok());
  WriteFile(dir.Path("sub/hidden.txt"), "x");
  // Written after the hidden file, so once top.txt has been reported an event for the subfolder
  // would be expected to have arrived as well.
  WriteFile(dir.Path("top.txt"), "x");
  ASSERT_TRUE(gui.PumpUntil([&] { return s.Has(faAdded, "top.txt"); }));
  for (const auto& e : s.events) EXPECT_EQ(e.second.find("hidden"), std::string::npos);
}

TEST(FolderMon, NothingIsDeliveredAfterStop) {
  test::GuiQueue gui;
  test::TempDir dir;
  Seen s;  // outlives the monitor, whose destructor reports
  TFolderMon m;
  Attach(m, s);
  m.SetFolder(dir.Root());
  m.SetFilter(kNamesAndWrites);
  ASSERT_TRUE(m.Start().ok());
  WriteFile(dir.Path("a.txt"), "x");
  // The event is on its way to the GUI thread when the monitor stops.
  ASSERT_TRUE(gui.WaitQueued());
  m.Stop();
  WriteFile(dir.Path("b.txt"), "x");
  // The call queued before the stop is still run here, and must notice that its monitor has
  // stopped and deliver nothing.
  gui.Drain();
  EXPECT_TRUE(s.events.empty());

  // A new start watches again, and only the new worker's events come.
  ASSERT_TRUE(m.Start().ok());
  WriteFile(dir.Path("c.txt"), "x");
  ASSERT_TRUE(gui.PumpUntil([&] { return s.Has(faAdded, "c.txt"); }));
  // The plain stop dropped a.txt for good: the next start does not bring it back.
  EXPECT_FALSE(s.Has(faAdded, "a.txt"));
}

// A stop that holds the watch loses nothing before the next start: neither what was on
// its way to the GUI thread nor what changed while the monitor was off.
TEST(FolderMon, AHeldWatchGivesTheNextStartWhatChangedMeanwhile) {
  struct Case {
    const char* name;
    bool queuedBeforeTheStop;
  } cases[] = {{"on its way when it stopped", true}, {"changed while stopped", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::GuiQueue gui;
    test::TempDir dir;
    Seen s;
    TFolderMon m;
    ASSERT_TRUE(StartOn(m, s, dir.Root()).ok());
    if (c.queuedBeforeTheStop) {
      WriteFile(dir.Path("a.txt"), "x");
      ASSERT_TRUE(gui.WaitQueued());
      m.Stop(TFolderMon::StopKind::HoldChanges);
    } else {
      m.Stop(TFolderMon::StopKind::HoldChanges);
      // With HoldChanges the worker's watch goes on, so a change made while the monitor is off
      // still puts a call in the queue.
      WriteFile(dir.Path("a.txt"), "x");
      ASSERT_TRUE(gui.WaitQueued());
    }
    EXPECT_FALSE(m.IsActive());
    // Running the queued call while the monitor is off must neither report the change nor lose it;
    // the check on a.txt after the restart depends on that.
    gui.Drain();
    EXPECT_TRUE(s.events.empty()) << "a stopped monitor reported a change";
    ASSERT_TRUE(m.Start().ok());
    WriteFile(dir.Path("b.txt"), "x");
    // b.txt is the younger change, so a.txt has to be there already when the wait ends.
    ASSERT_TRUE(gui.PumpUntil([&] { return s.Has(faAdded, "b.txt"); }));
    ASSERT_TRUE(s.Has(faAdded, "a.txt"));
    // In their order, and the monitor said it went off and on again.
    EXPECT_LT(std::find(s.events.begin(), s.events.end(), std::pair{faAdded, std::string("a.txt")}),
              std::find(s.events.begin(), s.events.end(), std::pair{faAdded, std::string("b.txt")}));
    EXPECT_EQ(s.log, (std::vector<std::string>{"an 0", "aus 0", "an 0"}));
  }
}

// What a held watch kept belongs to its setup: a start on another folder, or a stop that
// discards, drops it.
TEST(FolderMon, AHeldWatchServesOnlyTheSameSetup) {
  // The three steps come between a holding stop and the next start, and after any of them the kept
  // change must be gone.
  struct Case {
    const char* name;
    std::function<void(TFolderMon&, test::TempDir&)> between;
  } cases[] = {
      {"another folder", [](TFolderMon& m, test::TempDir& d) { m.SetFolder(d.Path("other")); }},
      {"a discarding stop", [](TFolderMon& m, test::TempDir&) { m.Stop(); }},
      {"another filter", [](TFolderMon& m, test::TempDir&) { m.SetFilter(FolderKindBit(fckFileName)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::GuiQueue gui;
    test::TempDir dir;
    ASSERT_TRUE(dir.MakeDir("other"));
    Seen s;
    TFolderMon m;
    ASSERT_TRUE(StartOn(m, s, dir.Root()).ok());
    m.Stop(TFolderMon::StopKind::HoldChanges);
    WriteFile(dir.Path("kept.txt"), "x");
    ASSERT_TRUE(gui.WaitQueued());
    c.between(m, dir);
    ASSERT_TRUE(m.Start().ok());
    // The folder is taken from the monitor because the first case has moved it to "other". The
    // marker shows that the new watch works, so the absence of kept.txt is not due to a dead
    // monitor. The narrower filter of the last case still covers new files.
    WriteFile(JoinPath(m.Folder(), "marker.txt"), "x");
    ASSERT_TRUE(gui.PumpUntil([&] { return s.Has(faAdded, "marker.txt"); }));
    gui.Drain();
    EXPECT_FALSE(s.Has(faAdded, "kept.txt"));
  }
}

TEST(FolderMon, HandlerMayStopOrDestroyItsMonitor) {
  test::GuiQueue gui;
  test::TempDir dir;
  auto m = std::make_unique<TFolderMon>();
  int calls = 0;
  m->SetFolder(dir.Root());
  m->SetFilter(kNamesAndWrites);
  m->OnChange = [&](TFolderMon&, const TFolderItemInfo&) {
    ++calls;
    // Destroys the monitor in the middle of its own callback. Nothing may follow the reset in this
    // handler, since the monitor holds it. Of the five files just one may be reported: the rest of
    // the batch and the calls still queued must find the monitor gone.
    m.reset();
  };
  ASSERT_TRUE(m->Start().ok());
  // Written before anything is pumped, so they may arrive in one batch.
  for (int i = 0; i < 5; ++i) WriteFile(dir.Path("f" + std::to_string(i)), "x");
  ASSERT_TRUE(gui.PumpUntil([&] { return calls > 0; }));
  gui.Drain();
  EXPECT_EQ(calls, 1);
}

TEST(FolderMon, RemovedFolderReportsTheErrorAndStops) {
  test::GuiQueue gui;
  test::TempDir dir;
  ASSERT_TRUE(dir.MakeDir("w"));
  Seen s;  // outlives the monitor, whose destructor reports
  TFolderMon m;
  Attach(m, s);
  m.SetFolder(dir.Path("w"));
  m.SetFilter(kNamesAndWrites);
  ASSERT_TRUE(m.Start().ok());
  ASSERT_EQ(::rmdir(dir.Path("w").c_str()), 0);
  // No one calls Stop here: the worker's error reaches the GUI thread, and handling it makes the
  // monitor inactive.
  ASSERT_TRUE(gui.PumpUntil([&] { return !m.IsActive(); }));
  // The three entries are "an 0", the error and "aus 0", so the error is reported before the
  // monitor says it is off.
  ASSERT_EQ(s.log.size(), 3u);
  EXPECT_EQ(s.log[1].rfind("Fehler ", 0), 0u) << s.log[1];
  EXPECT_EQ(s.log[2], "aus 0");
}

// Without a GuiQueue there is no poster to carry events to the GUI thread, so Start must fail
// although folder and filter are valid.
TEST(FolderMon, StartNeedsAGuiPoster) {
  test::TempDir dir;
  TFolderMon m;
  m.SetFolder(dir.Root());
  m.SetFilter(kNamesAndWrites);
  EXPECT_FALSE(m.Start().ok());
  EXPECT_FALSE(m.IsActive());
}

TEST(FolderMon, ChangeKindsMapToWatchFlags) {
  EXPECT_EQ(FolderChangeKindsToWatchFlags(0), 0u);
  EXPECT_EQ(FolderChangeKindsToWatchFlags(FolderKindBit(fckFileName)), unsigned(kWatchFileNames));
  // A change of security settings has no flag of its own here and is watched as a change of
  // attributes.
  EXPECT_EQ(FolderChangeKindsToWatchFlags(FolderKindBit(fckSecurity)), unsigned(kWatchAttributes));
  EXPECT_EQ(FolderChangeKindsToWatchFlags(FolderKindBit(fckLastAccess)), unsigned(kWatchAccess));
  EXPECT_EQ(FolderActionText[faRenamedNew], "Neuer Name");
}

}  // namespace
}  // namespace kv
