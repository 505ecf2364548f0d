// The counter's operators are defined by the steady-frame test's file.
#define FL_ALLOCATION_COUNTER_SHARED
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/analytics/LocalAnalytics.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/DataPath.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

namespace fl::test {
namespace {

// Long enough for its mask to show a tail, the last four characters.
constexpr const char* kKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

// Gives each test its own data folder and a cleared local analytics service. The tests call the
// service interfaces and then compare two results: the calls kept in memory and the lines written
// to the journal file.
class LocalAnalyticsTest : public EngineTest {
protected:
    void SetUp() override {
        // The override comes before EngineTest::SetUp, so a data path asked for while the engine
        // starts already lies in the temporary folder.
        DataPath::SetOverride(m_Data.Path());
        EngineTest::SetUp();
        Local().Clear();
    }
    void TearDown() override {
        // The reverse of SetUp: the service is cleared while the engine and the temporary data
        // path still stand.
        Local().Clear();
        EngineTest::TearDown();
        DataPath::ClearOverride();
    }
    // The service is reached through a static call and not owned by the fixture, which is why
    // SetUp and TearDown both clear it.
    static LocalAnalytics& Local() { return AnalyticsServices::Local(); }

    std::vector<nlohmann::json> Lines() const {
        std::vector<nlohmann::json> out;
        std::istringstream in(TempDir::ReadBytes(LocalAnalytics::EventsFilePath()));
        // json::parse throws on a malformed line, so a test that calls Lines() also fails when a
        // single line is broken.
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }

    // googletest builds a new fixture object for each test, so no journal is carried from one test
    // to the next.
    TempDir m_Data;
};

// The journal's lines are written by hand: every name must come back from a JSON reader as given,
// and bad UTF-8 as U+FFFD, never as a line that does not parse.
TEST_F(LocalAnalyticsTest, NamesOfEveryKindReadBackFromTheJournal) {
    // The name as it is reported, and the text a JSON reader must get back for it.
    struct Case {
        std::string name;
        std::string reads;
    };
    // The explicit length 10 carries the text with the NUL past its first zero byte and takes in
    // the literal's closing one as well. Bad UTF-8 gives one U+FFFD for each bad byte: one for a
    // lone FF, two for the overlong pair and three for the encoded surrogate.
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"quote \" and \\ backslash", "quote \" and \\ backslash"},
        {"tab\tnew\nline\rfeed\f\b", "tab\tnew\nline\rfeed\f\b"},
        {std::string("nul\0and\x01\x1f", 10), std::string("nul\0and\x01\x1f", 10)},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9B\xAB", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9B\xAB"},
        {"stray \xFF byte", "stray \xEF\xBF\xBD byte"},
        {"cut off \xC3", "cut off \xEF\xBF\xBD"},
        {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"", ""},
    };
    // Each text serves as event name, parameter key and parameter value at once, so one call tests
    // the escaping in all three places.
    for (const Case& c : cases) AnalyticsServices::Metrics().ReportEvent(c.name, EventParameters{{c.name, c.name}});
    const std::vector<nlohmann::json> lines = Lines();
    ASSERT_EQ(lines.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(lines[i]["args"]["name"], cases[i].reads) << i;
        EXPECT_EQ(lines[i]["args"]["param." + cases[i].reads], cases[i].reads) << i;
        EXPECT_EQ(lines[i]["frame"].get<int>(), Time::FrameCount()) << i;
    }
}

TEST_F(LocalAnalyticsTest, EveryCallIsKeptAndWrittenAsOneJsonLine) {
    auto& ga = AnalyticsServices::PlayAnalytics();
    auto& metrics = AnalyticsServices::Metrics();
    ga.ProgressionEvent(ProgressionStatus::Complete, "3", 3);
    metrics.ReportEvent("level_finish", EventParameters{{"level", "3"}, {"result", "win"}});
    // A call without arguments is recorded and journalled like the others, which makes the third
    // line.
    metrics.SendEventsBuffer();

    ASSERT_EQ(Local().Calls().size(), 3u);
    EXPECT_EQ(Local().Calls()[0], (AnalyticsCall{"game-analytics", "ProgressionEvent",
                                                 {{"status", "Complete"}, {"progression", "3"}, {"score", "3"}}}));
    // The prefix on parameter keys keeps them apart from the event's own name entry, even if a
    // parameter is itself called name.
    EXPECT_EQ(Local().Calls()[1].args,
              (EventParameters{{"name", "level_finish"}, {"param.level", "3"}, {"param.result", "win"}}));

    EXPECT_EQ(LocalAnalytics::EventsFilePath(), m_Data.Path() + "/analytics/events.jsonl");
    std::vector<nlohmann::json> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["service"], "game-analytics");
    EXPECT_EQ(lines[0]["call"], "ProgressionEvent");
    EXPECT_EQ(lines[0]["args"]["score"], "3");
    EXPECT_TRUE(lines[0]["time"].is_string());
    EXPECT_EQ(lines[1]["args"]["param.result"], "win");
    EXPECT_EQ(lines[2]["call"], "SendEventsBuffer");
    // Parameters stay in the order they were given (the parsed form sorts keys; the text does not).
    std::string text = TempDir::ReadBytes(LocalAnalytics::EventsFilePath());
    // The raw text is searched because the order is already lost once a line has been parsed.
    EXPECT_LT(text.find("param.level"), text.find("param.result"));
}

TEST_F(LocalAnalyticsTest, SecretsAreNeverKeptOrWrittenInTheClear) {
    // The capture starts before the first secret is handed over, so messages logged by the calls
    // below are searched too.
    LogCapture log;
    SocialEventsOptions options;
    options.appId = "123456789012345";
    options.clientToken = "0123456789abcdef0123456789abcdef";
    AnalyticsServices::SocialEvents().Initialize(options, nullptr, nullptr);
    auto client = AnalyticsServices::Attribution().GetInstance(kKey);
    client->Connect();
    client->SendEvent("level_start", "1");

    std::string text = TempDir::ReadBytes(LocalAnalytics::EventsFilePath());
    // Each secret is looked for in full in three places: the journal text, the argument values
    // kept in memory and the log.
    for (const std::string& secret : {options.appId, options.clientToken, std::string(kKey)}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
        for (const auto& call : Local().Calls())
            for (const auto& [key, value] : call.args) EXPECT_EQ(value.find(secret), std::string::npos) << key;
        for (const auto& entry : log.Entries()) EXPECT_EQ(entry.text.find(secret), std::string::npos);
    }
    // The masked tails must be present, so the test does not pass merely because the credentials
    // were left out of the journal.
    EXPECT_NE(text.find("****2345"), std::string::npos);
    EXPECT_NE(text.find("****cdef"), std::string::npos);
}

TEST_F(LocalAnalyticsTest, TheSameKeyGivesTheSameClient) {
    auto& attribution = AnalyticsServices::Attribution();
    EXPECT_EQ(attribution.GetInstance(kKey), attribution.GetInstance(kKey));
    // The second key ends in the same four characters as the first. Both have the same mask, so
    // clients have to be told apart by the whole key.
    EXPECT_NE(attribution.GetInstance(kKey), attribution.GetInstance("ZZZZZZZZZZZZZZZZZZZZZZZZZZZZ2345"));
}

TEST_F(LocalAnalyticsTest, AnswersComeAtTheStartOfTheNextFrame) {
    std::vector<std::string> heard;
    SocialEventsOptions options;
    options.appId = "app";
    options.clientToken = "token";
    auto& social = AnalyticsServices::SocialEvents();
    // The callback asks for the state itself, which proves that the service is already up when its
    // listener hears of it.
    social.Initialize(options, nullptr, [&] { heard.push_back(social.IsInitialized() ? "social:up" : "social:down"); });
    // The answer is set before the request is made, and it differs from the social start's outcome
    // so the two entries in heard cannot be confused.
    Local().SetTrackingAnswer(TrackingAuthorizationStatus::Denied);
    AnalyticsServices::PlayAnalytics().RequestTrackingAuthorization(
        [&](TrackingAuthorizationStatus s) { heard.push_back(std::string("tracking:") + std::string(TrackingAuthorizationStatusName(s))); });

    // Nothing may be answered inside the requesting call: both callbacks wait, and the service is
    // not yet up.
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(social.IsInitialized());
    EXPECT_EQ(Local().PendingCallbacks(), 2u);
    Step();
    // Answers come in the order of the requests, both within a single step.
    EXPECT_EQ(heard, (std::vector<std::string>{"social:up", "tracking:Denied"}));
    Step();
    EXPECT_EQ(heard.size(), 2u);  // each answer once
}

TEST_F(LocalAnalyticsTest, TheSocialStartFailsWithoutItsIdsOrWhenToldTo) {
    auto& social = AnalyticsServices::SocialEvents();
    // Only the first case can succeed; each of the others spoils one condition: the app id, the
    // token or the outcome set on the local service.
    const struct {
        const char* appId;
        const char* token;
        bool succeeds;
        bool expected;
    } cases[] = {{"app", "token", true, true}, {"", "token", true, false}, {"app", "", true, false}, {"app", "token", false, false}};
    for (const auto& c : cases) {
        // The first case ends with the service up, so each round begins with a clear to keep that
        // state out of the next one.
        Local().Clear();
        Local().SetSocialStartSucceeds(c.succeeds);
        SocialEventsOptions options;
        options.appId = c.appId;
        options.clientToken = c.token;
        social.Initialize(options, nullptr, nullptr);
        Step();
        EXPECT_EQ(social.IsInitialized(), c.expected) << c.appId << "/" << c.token << "/" << c.succeeds;
    }
}

TEST_F(LocalAnalyticsTest, AResetWorldDropsAnswersNotYetGiven) {
    bool heard = false;
    AnalyticsServices::PlayAnalytics().RequestTrackingAuthorization([&](TrackingAuthorizationStatus) { heard = true; });
    // The reset falls between the request and the step that would have answered it. A step must
    // still follow, or the flag would stay false for lack of a frame.
    Engine::Get().Reset();
    Step();
    EXPECT_FALSE(heard);
}

TEST_F(LocalAnalyticsTest, AFileThatCannotBeWrittenWarnsOnceAndCallsAreStillKept) {
    // A plain file where the folder should be.
    TempDir::WriteBytes(m_Data.File("analytics"), "in the way");
    LogCapture log;
    // Five calls fail but only the first one warns; the other four are counted silently for the
    // message checked further down.
    for (int i = 0; i < 5; ++i) AnalyticsServices::PlayAnalytics().DesignEvent("blocked");
    ASSERT_EQ(log.CountLevel(LogLevel::Warning), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "analytics/events.jsonl"), 1);
    // It says what happens: the calls stay in memory and are not written later.
    EXPECT_NE(log.Entries()[0].text.find("kept in memory only"), std::string::npos) << log.Entries()[0].text;
    EXPECT_NE(log.Entries()[0].text.find("never reach the file"), std::string::npos) << log.Entries()[0].text;
    // The failed writes cost nothing in memory: all five calls are still recorded.
    EXPECT_EQ(Local().CallsOf("game-analytics", "DesignEvent").size(), 5u);

    // Once the way is clear the lines are written again, the repeats are counted, and a new failure
    // is told again.
    std::filesystem::remove(m_Data.File("analytics"));
    AnalyticsServices::PlayAnalytics().DesignEvent("clear");
    // Only the new call is in the file, so the five blocked ones were not written late.
    EXPECT_EQ(Lines().size(), 1u);
    // Of five failures one was reported when it happened, which leaves 4 for this message. It
    // comes with the first write that works again.
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "Analytics: writing to " + LocalAnalytics::EventsFilePath() + " failed 4 more times"),
              1);
    // By now the path is a folder with a journal in it, so remove_all is needed; remove takes only
    // a file or an empty folder.
    std::filesystem::remove_all(m_Data.File("analytics"));
    TempDir::WriteBytes(m_Data.File("analytics"), "in the way again");
    AnalyticsServices::PlayAnalytics().DesignEvent("blocked");
    // Three in all: the first failure, the count of repeats, and the new failure after writing had
    // worked in between.
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 3);
}

TEST_F(LocalAnalyticsTest, TheJournalIsKeptOpenAndOnlyItsOwnerMayReadIt) {
    AnalyticsServices::PlayAnalytics().DesignEvent("first");
    struct stat st{};
    ASSERT_EQ(stat(LocalAnalytics::EventsFilePath().c_str(), &st), 0);
    // The mask 0777 leaves just the permission bits, and 0600 means read and write for the owner
    // and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // One handle on the journal stays open between calls.
    auto openOnJournal = [] {
        int n = 0;
        // On Linux this folder holds one symbolic link for each descriptor the process has open. A
        // link that cannot be read sets ec and gives an empty path, which does not match.
        for (auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            n += std::filesystem::read_symlink(fd.path(), ec) == LocalAnalytics::EventsFilePath();
        }
        return n;
    };
    EXPECT_EQ(openOnJournal(), 1);
    AnalyticsServices::PlayAnalytics().DesignEvent("second");
    // Still one: the second call neither opened another handle nor left the first behind.
    EXPECT_EQ(openOnJournal(), 1);
    // A journal deleted under it is started again rather than written into the void.
    std::filesystem::remove(LocalAnalytics::EventsFilePath());
    AnalyticsServices::PlayAnalytics().DesignEvent("third");
    // The first two lines went with the deleted file, so the new one holds the third call alone.
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0]["args"]["name"], "third");
}

TEST_F(LocalAnalyticsTest, ATornLastLineIsCutOffWhenTheJournalIsOpened) {
    const std::string good = R"({"time":"t","frame":1,"service":"s","call":"c","args":{}})";
    struct Case {
        const char* what;
        std::string before;
        // Whole lines already in the file that must survive; the call made by the test adds one
        // more.
        size_t linesKept;
    };
    // A line counts as whole when it ends in a newline. In the first case one whole line stays and
    // the torn one goes, so the file ends up with 1 + 1 = 2 lines.
    const Case cases[] = {
        {"a torn line after a whole one", good + "\n" + R"({"time":"t","fra)", 1},
        {"only a torn line", R"({"time")", 0},
        {"whole lines only", good + "\n" + good + "\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Local().Clear();
        // The bytes are written straight to the journal's path, so its folder has to exist before
        // any call could have made it.
        std::filesystem::create_directories(m_Data.File("analytics"));
        TempDir::WriteBytes(LocalAnalytics::EventsFilePath(), c.before);
        // The torn end is cut when the journal is opened, so the prepared bytes must be in place
        // before this call.
        AnalyticsServices::PlayAnalytics().DesignEvent("after");
        std::vector<nlohmann::json> lines = Lines();  // every line parses
        ASSERT_EQ(lines.size(), c.linesKept + 1);
        // The new line stands on its own and is not glued to the remains of the torn one.
        EXPECT_EQ(lines.back()["args"]["name"], "after");
    }
}

TEST_F(LocalAnalyticsTest, AFullJournalIsRotatedKeepingOneOldFile) {
    constexpr size_t kLimit = 2000;
    Local().SetJournalLimit(kLimit);
    const std::string path = LocalAnalytics::EventsFilePath();
    // Two files of 2000 bytes leave 20 bytes for each of 200 lines, less than the service and call
    // names take (14 + 11). The journal therefore rotates more than once, and the missing second
    // old file below shows that the older one is replaced.
    for (int i = 0; i < 200; ++i) AnalyticsServices::PlayAnalytics().DesignEvent("event " + std::to_string(i));
    ASSERT_TRUE(std::filesystem::exists(path + ".1"));
    EXPECT_FALSE(std::filesystem::exists(path + ".2"));
    EXPECT_LE(std::filesystem::file_size(path), kLimit);
    EXPECT_LE(std::filesystem::file_size(path + ".1"), kLimit);
    // More than half full: the journal is rotated because it has run out of room, not early.
    EXPECT_GT(std::filesystem::file_size(path + ".1"), kLimit / 2);
    std::vector<nlohmann::json> lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["args"]["name"], "event 199");
    // The old file ends where the new one starts.
    std::istringstream old(TempDir::ReadBytes(path + ".1"));
    std::string last;
    for (std::string line; std::getline(old, line);) last = line;
    // substr(6) skips the word event and its space, so a last old name of event 187 gives 187 and
    // the new file must start with event 188. No line is lost or doubled at the rotation.
    const int lastOld = std::stoi(nlohmann::json::parse(last)["args"]["name"].get<std::string>().substr(6));
    EXPECT_EQ(lines.front()["args"]["name"], "event " + std::to_string(lastOld + 1));
}

TEST_F(LocalAnalyticsTest, TheRecordKeepsTheNewestCalls) {
    // Nothing to write: keeps the test quick while the record fills.
    TempDir::WriteBytes(m_Data.File("analytics"), "in the way");
    LogCapture log;
    // Two calls more than the record holds, so e0 and e1 are pushed out and e2 becomes the oldest.
    // The last index is kRecordLimit + 1.
    for (size_t i = 0; i < LocalAnalytics::kRecordLimit + 2; ++i)
        AnalyticsServices::PlayAnalytics().DesignEvent("e" + std::to_string(i));
    ASSERT_EQ(Local().Calls().size(), LocalAnalytics::kRecordLimit);
    EXPECT_EQ(*Local().Calls().front().args.Find("name"), "e2");
    EXPECT_EQ(*Local().Calls().back().args.Find("name"), "e" + std::to_string(LocalAnalytics::kRecordLimit + 1));
}

// Large calls fill the bytes kept before the count does: the oldest go, the newest come back whole,
// and a call larger than all of them is kept alone.
TEST_F(LocalAnalyticsTest, TheRecordDropsItsOldestCallsWhenItsBytesAreFull) {
    // As in the test before, the journal is blocked so that the large payloads are not written to
    // disk.
    TempDir::WriteBytes(m_Data.File("analytics"), "in the way");
    LogCapture log;
    // Eight such payloads exceed kRecordBytes, so at most seven calls fit. Names and other data
    // take room too, which is why the check below accepts five to seven.
    const std::string big(LocalAnalytics::kRecordBytes / 7, 'x');
    struct Case {
        const char* what;
        int calls;
    };
    // Seven calls about fill the bytes once; 40 go round more than five times, so records are also
    // read back after old space has been used again.
    for (const Case& c : {Case{"filled once", 7}, Case{"around several times", 40}}) {
        SCOPED_TRACE(c.what);
        // The second round must start empty, or calls of the first could be counted as its own.
        Local().ClearCalls();
        for (int i = 0; i < c.calls; ++i)
            AnalyticsServices::Metrics().ReportEvent("e" + std::to_string(i), EventParameters{{"payload", big}});
        const auto calls = Local().Calls();
        ASSERT_GE(calls.size(), 5u);
        ASSERT_LE(calls.size(), 7u);
        for (size_t i = 0; i < calls.size(); ++i) {
            const AnalyticsCall call = calls[i];
            EXPECT_EQ(call.service, "app-metrics");
            // With 40 calls made and 6 kept, entry 0 must be e34 and entry 5 must be e39: the
            // newest ones, without a gap, oldest first.
            EXPECT_EQ(*call.args.Find("name"), "e" + std::to_string(c.calls - static_cast<int>(calls.size() - i)));
            EXPECT_EQ(*call.args.Find("param.payload"), big);
        }
    }
    // The name alone is larger than the whole byte store, so no other call can stay beside it.
    const std::string huge(LocalAnalytics::kRecordBytes + 10, 'y');
    AnalyticsServices::PlayAnalytics().DesignEvent(huge);
    ASSERT_EQ(Local().Calls().size(), 1u);
    EXPECT_EQ(*Local().Calls().front().args.Find("name"), huge);
    // The record must go on working after the oversized call: the next one is stored as the
    // newest.
    AnalyticsServices::PlayAnalytics().DesignEvent("after");
    EXPECT_EQ(*Local().Calls().back().args.Find("name"), "after");
}

// Level ends are reported from contact callbacks: recording and writing a call touch no heap.
TEST_F(LocalAnalyticsTest, RecordingACallAllocatesNothing) {
    if (!AllocationCounter::Enabled()) GTEST_SKIP() << "allocations are not counted under the address sanitiser";
    auto& ga = AnalyticsServices::PlayAnalytics();
    auto& metrics = AnalyticsServices::Metrics();
    // Built once before the counting starts, so the memory for the parameters themselves is not
    // charged to the calls.
    const EventParameters parameters{{"level", "12"}, {"result", "win"}, {"time", "31"}, {"progress", "100%"}};
    // One round makes five calls across two services, with and without a value, with parameters
    // and without arguments, so each of these forms is held to the same rule.
    auto levelEnd = [&] {
        ga.ProgressionEvent(ProgressionStatus::Complete, "12", 12);
        ga.DesignEvent("level_finished :12");
        ga.DesignEvent("a design event with a value", 2.5f);
        metrics.ReportEvent("level_finish", parameters);
        metrics.SendEventsBuffer();
    };
    levelEnd();  // opens the journal
    AllocationCounter::Start();
    for (int i = 0; i < 50; ++i) levelEnd();
    // The counter is stopped before Lines() is called, since reading and parsing the journal does
    // allocate.
    EXPECT_EQ(AllocationCounter::Stop(), 0);
    // One warming round and 50 counted ones make 51, and with five calls each that is 255 lines.
    EXPECT_EQ(Lines().size(), 51u * 5u);
    // The same 255 calls must all still be in memory, so this load has to stay within both
    // kRecordLimit and kRecordBytes.
    EXPECT_EQ(Local().Calls().size(), 51u * 5u);
}

}  // namespace
}  // namespace fl::test
