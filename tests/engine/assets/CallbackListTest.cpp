/*
 * Tests a list of callbacks that holds two kinds of entry: persistent calls, stored as target,
 * method name and argument, and listeners, which are plain functions. Receiver methods and
 * listeners append a line to one global log, and tests compare that log with the expected sequence
 * after Invoke. Persistent calls go through JSON and are copied with a template, while listeners
 * exist only in the list they were added to. The fixture clears the log before each test, and
 * tests that invoke in several stages clear it in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/ComponentSearch.h"
#include "engine/core/Register.h"
#include "support/EngineTest.h"

namespace fl::test {
namespace {

// Global so that listeners without captures can write to it as well as Receiver methods.
std::vector<std::string> g_Calls;

enum class Mood { Calm, Happy, Angry };

class Receiver : public Behaviour {
    FL_OBJECT(Receiver, Behaviour)
public:
    // Persistent calls find methods by these strings, so a method missing from this table cannot
    // be called by name.
    template <class M>
    static void Methods(M& m) {
        m("Ping", &Receiver::Ping);
        m("TakeInt", &Receiver::TakeInt);
        m("TakeFloat", &Receiver::TakeFloat);
        m("TakeString", &Receiver::TakeString);
        m("TakeBool", &Receiver::TakeBool);
        m("TakeObject", &Receiver::TakeObject);
        m("TakeMood", &Receiver::TakeMood);
    }
    // The name in front tells receivers apart when the order of calls is checked.
    void Ping() { g_Calls.push_back(Name() + ".Ping"); }
    void TakeInt(int v) { g_Calls.push_back("int " + std::to_string(v)); }
    // std::to_string prints a float with six decimals, hence "float 0.500000" for 0.5 in the
    // tests.
    void TakeFloat(float v) { g_Calls.push_back("float " + std::to_string(v)); }
    void TakeString(const std::string& v) { g_Calls.push_back("string " + v); }
    void TakeBool(bool v) { g_Calls.push_back(v ? "bool true" : "bool false"); }
    void TakeMood(Mood m) { g_Calls.push_back("mood " + std::to_string(static_cast<int>(m))); }
    // Null is a legal argument here and is logged as "none".
    void TakeObject(SceneObject* o) { g_Calls.push_back("object " + (o ? o->Name() : std::string("none"))); }
};
FL_REGISTER(Receiver)

class Clicker : public Behaviour {
    FL_OBJECT(Clicker, Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        // Listing OnClick as a field is what lets the JSON functions read and write the list.
        v("OnClick", OnClick);
    }
    CallbackList OnClick;
};
FL_REGISTER(Clicker)

class CallbackListTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_Calls.clear();
    }
    Receiver* MakeReceiver(const std::string& name) {
        auto* o = Make(name);
        auto* r = o->AddComponent<Receiver>();
        // Ping logs the component's Name(), so the component is named as well as the object that
        // owns it.
        r->SetName(name);
        return r;
    }
};

TEST_F(CallbackListTest, PersistentCallsRunBeforeListenersInOrder) {
    auto* a = MakeReceiver("a");
    auto* b = MakeReceiver("b");
    CallbackList list;
    // The two kinds are added in mixed order, and b before a, so the expected result can only come
    // from running persistent calls first and keeping the order of adding within each kind.
    list.AddListener([] { g_Calls.push_back("listener1"); });
    list.AddPersistentCall(b, "Ping");
    list.AddPersistentCall(a, "Ping");
    list.AddListener([] { g_Calls.push_back("listener2"); });
    list.Invoke();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"b.Ping", "a.Ping", "listener1", "listener2"}));

    list.RemoveAllListeners();
    g_Calls.clear();
    list.Invoke();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"b.Ping", "a.Ping"}));
}

TEST_F(CallbackListTest, ArgumentsReachTheMethod) {
    auto* r = MakeReceiver("r");
    auto* other = Make("other");
    struct Case {
        const char* method;
        // Holds a value of one of several types; the called method's parameter decides how it is
        // converted.
        CallArg arg;
        const char* expected;
    };
    // Numbers convert between int and float, with 2.9 cut down to 2, and an int can become an enum
    // value. An argument that cannot be converted still leads to a call, with 0 or null in its
    // place.
    const Case cases[] = {
        {"TakeInt", 3, "int 3"},
        {"TakeFloat", 0.5f, "float 0.500000"},
        {"TakeFloat", 2, "float 2.000000"},  // files often write 2 for 2.0
        {"TakeInt", 2.9f, "int 2"},
        {"TakeString", std::string("hi"), "string hi"},
        {"TakeBool", true, "bool true"},
        {"TakeObject", static_cast<Object*>(other), "object other"},
        {"TakeObject", static_cast<Object*>(r), "object none"},  // a component is not a SceneObject
        {"TakeInt", CallArg{}, "int 0"},
        {"TakeInt", std::string("7"), "int 0"},  // no conversion from text
        {"TakeMood", 2, "mood 2"},
    };
    for (const Case& c : cases) {
        g_Calls.clear();
        CallbackList list;
        list.AddPersistentCall(r, c.method, c.arg);
        list.Invoke();
        // Stops here if nothing was logged, because the next line reads element 0.
        ASSERT_EQ(g_Calls.size(), 1u) << c.method;
        EXPECT_EQ(g_Calls[0], c.expected);
    }
}

TEST_F(CallbackListTest, BrokenCallsLogOnceAndAreSkipped) {
    auto* gone = MakeReceiver("gone");
    auto* ok = MakeReceiver("ok");
    CallbackList list;
    list.AddPersistentCall(gone, "Ping");
    list.AddPersistentCall(ok, "NoSuchMethod");
    list.AddPersistentCall(nullptr, "Ping");
    list.AddPersistentCall(ok, "Ping");
    // Destroyed after its call was added, so the list holds a target that has died. That must be
    // told apart from the third call, which never had one.
    DestroyImmediate(gone->GetSceneObject());

    LogCapture log;
    list.Invoke();
    // The second run repeats the working call but adds no message: three broken calls give three
    // errors in total, not six.
    list.Invoke();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"ok.Ping", "ok.Ping"}));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 3);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "'Ping' skipped: its target was destroyed"), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "'NoSuchMethod' skipped: type 'Receiver' has no method"), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "'Ping' skipped: it has no target"), 1);
}

TEST_F(CallbackListTest, ListenersChangedDuringInvoke) {
    CallbackList list;
    // A listener added while the list is running has to wait for the next Invoke. After one run
    // the log holds only "first", though the count is already 2.
    list.AddListener([&] {
        g_Calls.push_back("first");
        list.AddListener([] { g_Calls.push_back("added"); });
    });
    list.Invoke();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"first"}));
    EXPECT_EQ(list.ListenerCount(), 2);

    g_Calls.clear();
    CallbackList clearing;
    clearing.AddListener([&] {
        g_Calls.push_back("clear");
        // The running listener removes itself along with the rest. It must finish normally, and
        // the one after it must not run, neither in this Invoke nor in the next.
        clearing.RemoveAllListeners();
    });
    clearing.AddListener([] { g_Calls.push_back("never"); });
    clearing.Invoke();
    clearing.Invoke();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"clear"}));
    EXPECT_EQ(clearing.ListenerCount(), 0);
}

TEST_F(CallbackListTest, JsonRoundTripKeepsPersistentCallsOnly) {
    auto* r = MakeReceiver("r");
    auto* arg = Make("argObject");
    auto* clicker = Make("button")->AddComponent<Clicker>();
    clicker->OnClick.AddPersistentCall(r, "TakeFloat", 1.5f);
    clicker->OnClick.AddPersistentCall(r, "TakeObject", arg);
    clicker->OnClick.AddListener([] { g_Calls.push_back("listener"); });

    nlohmann::json j = WriteFieldsJson(*clicker);
    ASSERT_TRUE(j["OnClick"]["calls"].is_array());
    EXPECT_EQ(j["OnClick"]["calls"][0]["method"], "TakeFloat");
    // 1.5 has an exact binary form, so the float that was stored equals the double written here.
    EXPECT_EQ(j["OnClick"]["calls"][0]["arg"], 1.5);

    // A second component reads the same JSON while r and argObject still exist, so the stored
    // references lead to those live objects.
    auto* loaded = Make("loaded")->AddComponent<Clicker>();
    std::vector<std::string> errors;
    ASSERT_TRUE(ReadFieldsJson(*loaded, j, "test", errors)) << errors.front();
    loaded->OnClick.Invoke();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"float 1.500000", "object argObject"}));
    // The listener on the first component was not written, so the loaded list has none and
    // "listener" is absent from the log.
    EXPECT_EQ(loaded->OnClick.ListenerCount(), 0);
}

TEST_F(CallbackListTest, AnArgumentThatIsNoValueIsAnError) {
    auto* r = MakeReceiver("r");
    auto* clicker = Make("button")->AddComponent<Clicker>();
    std::vector<std::string> errors;
    // The argument {1, 2} becomes a JSON array, which no parameter type accepts. Reading the
    // fields still succeeds; the problem is reported at Invoke, and the call is skipped.
    nlohmann::json j = {{"OnClick", {{"calls", {{{"target", {{"instanceID", r->InstanceId()}}}, {"method", "TakeInt"},
                                                 {"arg", {1, 2}}}}}}}};
    ASSERT_TRUE(ReadFieldsJson(*clicker, j, "test", errors));
    LogCapture log;
    clicker->OnClick.Invoke();
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "'TakeInt' skipped: its \"arg\" must be a boolean, number or string"), 1);
}

TEST_F(CallbackListTest, MalformedCallsAreReportedWithTheirPath) {
    auto* clicker = Make("button")->AddComponent<Clicker>();
    std::vector<std::string> errors;
    // Both members have the wrong type. Two errors are expected, so reading has to go on after the
    // first one.
    nlohmann::json j = nlohmann::json::parse(R"({"OnClick": {"calls": [{"target": 5, "method": 3}]}})");
    EXPECT_FALSE(ReadFieldsJson(*clicker, j, "menu.scene.json", errors));
    ASSERT_EQ(errors.size(), 2u);
    // The place is built from the given file name, the field, the index of the call and its key.
    EXPECT_NE(errors[0].find("menu.scene.json.OnClick.calls[0].target: expected a reference"), std::string::npos);
    EXPECT_NE(errors[1].find("menu.scene.json.OnClick.calls[0].method: expected a string"), std::string::npos);
}

TEST_F(CallbackListTest, TemplateCopyPointsCallsAtTheCopies) {
    auto* root = Make("panel");
    auto* inner = MakeReceiver("inner");
    // Being a child of root makes inner part of what is copied; outside stays out of it.
    inner->GetTransform()->SetParent(root->GetTransform());
    auto* outside = MakeReceiver("outside");
    auto* clicker = root->AddComponent<Clicker>();
    clicker->OnClick.AddPersistentCall(inner, "Ping");
    clicker->OnClick.AddPersistentCall(outside, "Ping");
    clicker->OnClick.AddListener([] { g_Calls.push_back("listener"); });

    SceneObject* copy = Instantiate(root);
    auto* copied = copy->GetComponent<Clicker>();
    ASSERT_NE(copied, nullptr);
    const auto& calls = copied->OnClick.PersistentCalls();
    ASSERT_EQ(calls.size(), 2u);
    // A target inside the copied tree is replaced by its counterpart in the copy, so the copied
    // button does not act on the original panel.
    EXPECT_EQ(calls[0].target.Get(), copy->GetComponentInChildren<Receiver>());
    EXPECT_NE(calls[0].target.Get(), inner);
    // A target outside the tree has no counterpart and stays as it was.
    EXPECT_EQ(calls[1].target.Get(), outside);
    EXPECT_EQ(copied->OnClick.ListenerCount(), 0);
}

}  // namespace
}  // namespace fl::test
