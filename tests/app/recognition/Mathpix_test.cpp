/*
 * Drives the recognition client against a loopback HTTP server and checks the bytes it sends, the
 * callbacks it makes, the alerts it raises and the task it holds; the answer decision and the
 * configuration reader are also tested directly. Client() routes the success, error and presenter
 * callbacks into `seen`, which the tests poll and assert on. Two kinds of time run side by side:
 * network answers arrive while PumpUntil runs in real time, but a delayed alert appears only once
 * a test advances the virtual clock. A test therefore pumps until a callback is counted, then
 * advances the clock, then looks at the alert.
 */
#include "app/recognition/Mathpix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include "app/controls/ThemeColor.h"
#include "app/recognition/MathpixAnswer.h"
#include "app/recognition/MultipartFormDataRequest.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/RealClock.h"
#include "platform/core/VirtualClock.h"
#include "platform/render/Bitmap.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/MathOcrScenarios.h"
#include "tests/support/PumpUntil.h"

namespace recognition {
namespace {

using test::LoopbackServer;
using test::MathOcrScenarios;
using test::PumpUntil;

// TearDown searches log lines and alert texts for this value and for pieces of the key, so both
// must be strings that no ordinary message could contain.
constexpr const char* kAppId = "tallivo_test_id_Zq7Wn";
// Must be at least 8 characters long, or the loop in TearDown that looks for 8-character pieces
// would check nothing.
constexpr const char* kAppKey = "5f07bff527aa70a94f41c38dfe31f5b0a462e9b624ee062820fa9bb1966aa703";

constexpr const char* kFailed = "Communication with computing service failed. Try again later.";
constexpr const char* kTransmission =
    "Handwriting transmission to computing service failed. Try again later.";
constexpr const char* kNoContent = "There is no recognized content in selected area.";
constexpr const char* kTooLarge = "Selected area is too large.";
constexpr const char* kUnsuccessful = "Calculation Unsuccessful";
constexpr const char* kNetworking = "Networking Error";

// Real time for the network, a virtual clock for the alerts' delay.
struct MathpixTest : ::testing::Test {
    // The main queue is given this same object, so a test makes delayed work due by calling
    // Advance() on it.
    std::shared_ptr<core::VirtualClock> clock = std::make_shared<core::VirtualClock>();
    std::vector<std::string> logLines;
    // The log sink is global, so the one in place before the test is kept here and put back
    // afterwards.
    core::Log::Sink previousSink;

    // Tests that loop over cases reset this with `seen = {}` before creating the next client, so
    // that counts and alerts of one case do not leak into the next.
    struct Seen {
        int successes = 0;
        int errors = 0;
        nlohmann::json answer;
        std::vector<std::shared_ptr<ui::AlertController>> alerts;
        // Shows that the error callback runs before the alert is presented, which the separate
        // counts could not.
        std::vector<std::string> order;  // "error", "alert"
    } seen;

    // Runs before any client exists, so everything a client schedules or logs already goes to the
    // virtual clock and to `logLines`.
    void SetUp() override {
        core::MainQueue::Main().UseClock(clock);
        previousSink = core::Log::SetSink(
            [this](core::Log::Level, std::string_view line) { logLines.emplace_back(line); });
    }
    void TearDown() override {
        // Both globals are restored before the checks below, because a failing ASSERT there leaves
        // TearDown at once. The sink also captures `this` and must not outlive the fixture.
        core::Log::SetSink(previousSink);
        core::MainQueue::Main().UseClock(std::make_shared<core::RealClock>());
        // Nothing we saw or logged carries the credentials, nor any 8-character piece of the key.
        std::vector<std::string> texts = logLines;
        for (const auto& a : seen.alerts) {
            texts.push_back(a->Title());
            texts.push_back(a->Message());
        }
        std::string key = kAppKey;
        for (const auto& t : texts) {
            EXPECT_EQ(t.find(kAppId), std::string::npos) << t;
            // With the 64-character key, i runs from 0 to 56, which gives 57 overlapping pieces. A
            // message that quoted only a shortened part of the key, 8 characters or longer, would
            // still be caught.
            for (std::size_t i = 0; i + 8 <= key.size(); ++i)
                ASSERT_EQ(t.find(key.substr(i, 8)), std::string::npos) << t;
        }
    }

    // The port comes from the running server, so the server has to be constructed before the
    // configuration.
    static MathOcrConfig Config(const LoopbackServer& server) {
        MathOcrConfig c;
        c.baseUrl = "http://127.0.0.1:" + std::to_string(server.Port());
        c.appId = kAppId;
        c.appKey = kAppKey;
        c.timeoutSeconds = 5;
        return c;
    }

    // Builds a client whose callbacks write into the fixture. Passing nullopt gives a client that
    // has not been set up. The callbacks capture `this`, so a client must not call back after the
    // test has ended.
    std::shared_ptr<Mathpix> Client(std::optional<MathOcrConfig> config) {
        auto client = std::make_shared<Mathpix>(
            [this](const nlohmann::json& answer) {
                ++seen.successes;
                seen.answer = answer;
            },
            [this] {
                ++seen.errors;
                seen.order.push_back("error");
            },
            std::move(config));
        // Takes the place of real presentation: the alert is kept instead of shown, and tests
        // press its buttons by calling Run() on the actions.
        client->SetPresenter([this](std::shared_ptr<ui::AlertController> alert) {
            seen.alerts.push_back(std::move(alert));
            seen.order.push_back("alert");
        });
        return client;
    }

    // The condition is never true, so this pumps for the full time. It is used to give an unwanted
    // callback the chance to arrive before a test asserts that none did.
    void PumpFor(double seconds) {
        PumpUntil([] { return false; }, seconds);
    }

    // A small valid image for tests that care about the answer and not about the picture. It goes
    // to ProcessPng, which takes bytes that are already encoded.
    static std::string Png() {
        gfx::Bitmap bitmap(4, 3);
        bitmap.Clear(gfx::Color{1, 1, 1, 1});
        return *bitmap.EncodePng();
    }
};

// Compares the whole body with one assembled by hand. The boundary differs between requests, so it
// is read from the Content-Type header first and then used to build the expected text.
TEST_F(MathpixTest, RequestIsByteExact) {
    LoopbackServer server([](const auto&) { return *MathOcrScenarios::Answer("success"); });
    auto client = Client(Config(server));
    gfx::Bitmap image(5, 4);
    image.Clear(gfx::Color{0, 0, 0, 1});
    client->ProcessImage(image, Mathpix::RequestOptions());
    // Requests()[0] below is only valid once the server has recorded a request, hence an ASSERT
    // and not an EXPECT.
    ASSERT_TRUE(server.WaitForRequests(1, 5));
    auto r = server.Requests()[0];
    EXPECT_EQ(r.requestLine, "POST /v3/text HTTP/1.1");
    ASSERT_NE(r.Header("app_id"), nullptr);
    EXPECT_EQ(*r.Header("app_id"), kAppId);
    ASSERT_NE(r.Header("app_key"), nullptr);
    EXPECT_EQ(*r.Header("app_key"), kAppKey);
    ASSERT_NE(r.Header("Content-Type"), nullptr);
    std::smatch m;
    // Needs to be a named string: the match results hold iterators into it, and regex_match does
    // not accept a temporary here.
    std::string contentType = *r.Header("Content-Type");
    ASSERT_TRUE(std::regex_match(
        contentType, m,
        std::regex("multipart/form-data; "
                   "boundary=([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})")))
        << contentType;
    // Group 1 is the boundary without the "boundary=" prefix: upper-case hexadecimal digits in
    // groups of 8-4-4-4-12.
    std::string b = m[1];

    // Encodes the same bitmap a second time, so the comparison relies on the encoder giving
    // identical bytes for identical pixels.
    std::string png = *image.EncodePng();
    // The eight-byte PNG signature. It is checked separately so that a broken encoder is not
    // hidden by both sides of the comparison being wrong in the same way.
    ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
    // Compared as text inside the body, so key order and the absence of spaces count here; the
    // later check against RequestOptions() compares only the parsed values.
    std::string options =
        R"({"data_options":{"include_asciimath":true},"formats":["text","data"]})";
    // Each part is opened by "--" and the boundary, and its headers end with an empty line. The
    // closing delimiter has a further "--" and no line break after it, so one extra CRLF at the
    // end would fail the test.
    std::string expected =
        "--" + b + "\r\n" +
        "Content-Disposition: form-data; name=\"file\"; filename=\"file.png\"\r\n" +
        "Content-Type: image/png\r\n\r\n" + png + "\r\n" + "--" + b + "\r\n" +
        "Content-Disposition: form-data; name=\"options_json\"\r\n" +
        "Content-Type: application/json; charset=UTF-8\r\n\r\n" + options + "\r\n" + "--" + b +
        "--";
    EXPECT_EQ(r.body, expected);
    EXPECT_EQ(*core::Json::Parse(options), Mathpix::RequestOptions());
    EXPECT_TRUE(r.body.ends_with("--" + b + "--"));
    // Lets the answer come in while the client and the server still exist, and shows that the
    // request led to a success.
    ASSERT_TRUE(PumpUntil([&] { return seen.successes == 1; }));
}

// One table of answers: each row goes through the decision, and the rows a server can produce
// also end to end.
struct AnswerRow {
    std::string name;
    std::string body;                 // for the decision
    // DecisionTable builds a response only when this is set; rows that leave it empty set
    // `transportError` instead.
    std::optional<int> status = 200;  // nullopt: a transport error
    std::optional<int> transportError;
    bool success;
    // Title and message stay empty for successful rows, since a success produces no alert text.
    std::string title;
    std::string message;
    std::string scenario;  // end to end too, when set
};

// Covers several rules at status 200. An "error" that is empty or null still counts as success,
// while 1, true or {} is a failure. A known identifier gets its own message, and an unknown one is
// shown itself, cut to 200 characters: 500 times 'q' becomes 200. If no usable identifier is
// found, or the body is not a JSON object, the general message is used.
std::vector<AnswerRow> AnswerRows() {
    auto err = [](std::string id) {
        return R"({"error":"x","error_info":{"id":")" + id + R"("}})";
    };
    // clang-format off
    std::vector<AnswerRow> rows = {
        {"success", MathOcrScenarios::SuccessBody(), 200, {}, true, "", "", "success"},
        {"text only", R"({"text":"Hello, world"})", 200, {}, true, "", "", "text-only"},
        {"empty error", R"({"error":"","text":"1"})", 200, {}, true, "", "", ""},
        {"null error", R"({"error":null,"text":"1"})", 200, {}, true, "", "", ""},
        {"unknown id", err("brand_new_failure"), 200, {}, false, kUnsuccessful, "brand_new_failure", "unknown-id"},
        {"long id", err(std::string(500, 'q')), 200, {}, false, kUnsuccessful, std::string(200, 'q'), ""},
        {"control id", err("bad\\u0007id\\nline\\u001b[31m"), 200, {}, false, kUnsuccessful, "badidline[31m", ""},
        {"error number", R"({"error":1,"error_info":{"id":"math_syntax"}})", 200, {}, false, kUnsuccessful, "Math expression was not recognized.", ""},
        {"error true", R"({"error":true})", 200, {}, false, kUnsuccessful, kFailed, ""},
        {"error object", R"({"error":{}})", 200, {}, false, kUnsuccessful, kFailed, ""},
        {"no error_info", R"({"error":"x"})", 200, {}, false, kUnsuccessful, kFailed, ""},
        {"no id", R"({"error":"x","error_info":{"message":"m"}})", 200, {}, false, kUnsuccessful, kFailed, ""},
        {"id not text", R"({"error":"x","error_info":{"id":7}})", 200, {}, false, kUnsuccessful, kFailed, ""},
        {"malformed", "{this is not json", 200, {}, false, kUnsuccessful, kFailed, "malformed"},
        {"truncated", R"({"text":"3+4","data":[{"type":"ascii)", 200, {}, false, kUnsuccessful, kFailed, "truncated"},
        {"array", "[1,2]", 200, {}, false, kUnsuccessful, kFailed, ""},
        {"empty body", "", 200, {}, false, kUnsuccessful, kFailed, ""},
        {"401", "", 401, {}, false, kNetworking, "401: unauthorized", "status-401"},
        {"429", "", 429, {}, false, "Too Many Requests", "You have made too many recognition requests. Wait a few minutes and try again.", "status-429"},
        {"500", "", 500, {}, false, kNetworking, "500: internal server error", "status-500"},
        {"302", "", 302, {}, false, kNetworking, "302: found", "redirect"},
        {"offline", "", std::nullopt, core::UrlError::kNotConnectedToInternet, false, kNetworking, "For solving math equation you need active Internet connection.", ""},
        {"timeout", "", std::nullopt, core::UrlError::kTimedOut, false, kNetworking, "The request timed out.", ""},
        {"cut body", "", std::nullopt, core::UrlError::kNetworkConnectionLost, false, kNetworking, "The network connection was lost.", ""},
        {"huge", "", std::nullopt, core::UrlError::kDataLengthExceedsMaximum, false, kNetworking, "The answer was larger than allowed.", "huge"},
    };
    // clang-format on
    struct Id {
        // Serves as the row's name, the identifier in the body and the scenario's name, so an
        // entry added here also needs a scenario of that name for AnswersEndToEnd.
        const char* id;
        const char* message;
        // clang-format off
    } ids[] = {
        {"http_unauthorized", kFailed}, {"http_max_requests", "Computing service is overloaded. Try again later."},
        {"json_syntax", kFailed}, {"image_missing", kTransmission}, {"image_download_error", kTransmission},
        {"image_decode_error", kTransmission}, {"image_no_content", kNoContent},
        {"image_not_supported", "The is no math or text in selected area."}, {"image_max_size", kTooLarge},
        {"strokes_missing", kNoContent}, {"strokes_syntax_error", kFailed}, {"strokes_no_content", kNoContent},
        {"opts_bad_callback", kFailed}, {"opts_unknown_ocr", kFailed}, {"opts_unknown_format", kFailed},
        {"opts_number_required", kFailed}, {"opts_value_out_of_range", kFailed}, {"pdf_encrypted", kFailed},
        {"pdf_unknown_id", kFailed}, {"pdf_missing", kFailed}, {"pdf_page_limit_exceeded", kFailed},
        {"math_confidence", "Handwriting recognition confidence has been too low."},
        {"math_syntax", "Math expression was not recognized."}, {"batch_unknown_id", kFailed},
        {"sys_exception", kFailed}, {"sys_request_too_large", kTooLarge},
    };
    // clang-format on
    for (const auto& i : ids)
        rows.push_back({i.id, err(i.id), 200, {}, false, kUnsuccessful, i.message, i.id});
    return rows;
}

// Calls the decision directly, without network or clock, so it can also cover rows that have no
// server scenario, such as "offline".
TEST(MathpixAnswerTest, DecisionTable) {
    for (const auto& row : AnswerRows()) {
        // Each row fills exactly one of these two: a response with a status, or a transport error.
        std::optional<core::UrlResponse> response;
        std::optional<core::UrlError> error;
        if (row.status) response = core::UrlResponse{*row.status, {}, "http://127.0.0.1/v3/text"};
        if (row.transportError) error = core::UrlError::FromCode(*row.transportError);
        auto a = MathpixAnswer::Decide(row.body, response, error);
        EXPECT_EQ(a.kind, row.success ? MathpixAnswer::Kind::kSuccess : MathpixAnswer::Kind::kError)
            << row.name;
        EXPECT_EQ(a.title, row.title) << row.name;
        EXPECT_EQ(a.message, row.message) << row.name;
        if (row.success) {
            // A success hands on the whole parsed body, not just selected fields.
            EXPECT_EQ(a.object, *core::Json::Parse(row.body)) << row.name;
        }
    }
    // A cancelled request is neither success nor error, so that cancelling raises no alert.
    auto cancelled = MathpixAnswer::Decide("", std::nullopt,
                                           core::UrlError::FromCode(core::UrlError::kCancelled));
    EXPECT_EQ(cancelled.kind, MathpixAnswer::Kind::kIgnore);
    // The byte FF can never occur in UTF-8. It is replaced by U+FFFD, whose encoding is EF BF BD,
    // so the message stays valid text.
    EXPECT_EQ(MathpixErrorMessage("bad\xFF"), "bad\xEF\xBF\xBD");
}

// Runs the same table through a real connection, for rows that name a scenario. Server and client
// are created anew for each row, and the client, declared later, is destroyed before the server.
TEST_F(MathpixTest, AnswersEndToEnd) {
    for (const auto& row : AnswerRows()) {
        if (row.scenario.empty()) continue;
        SCOPED_TRACE(row.name);
        LoopbackServer server([&](const auto&) { return *MathOcrScenarios::Answer(row.scenario); });
        seen = {};
        auto client = Client(Config(server));
        client->ProcessPng(Png(), Mathpix::RequestOptions());
        // Waits for either outcome, so that a wrong one fails at once in the checks below and does
        // not run into the time limit.
        ASSERT_TRUE(PumpUntil([&] { return seen.successes + seen.errors > 0; }));
        if (row.success) {
            EXPECT_EQ(seen.successes, 1);
            // The canned answer holds the raw HTTP response, with head and body together in its
            // first chunk. The body starts 4 bytes after the position of "\r\n\r\n", which is the
            // length of that separator.
            EXPECT_EQ(seen.answer,
                      *core::Json::Parse(MathOcrScenarios::Answer(row.scenario)
                                             ->chunks[0]
                                             .bytes.substr(MathOcrScenarios::Answer(row.scenario)
                                                               ->chunks[0]
                                                               .bytes.find("\r\n\r\n") +
                                                           4)));
            // A success releases the task straight away, whereas a failure holds it until "OK" is
            // pressed.
            EXPECT_FALSE(client->Task);
            // Goes well past the one-second alert delay, to show that no alert was scheduled.
            clock->Advance(2);
            EXPECT_TRUE(seen.alerts.empty());
            continue;
        }
        EXPECT_EQ(seen.errors, 1);
        EXPECT_TRUE(client->Task);  // until the alert is acknowledged
        // Tests both sides of the delay: nothing at 0.99 seconds, the alert at 1.00. The error
        // callback has already been counted by then, without any advance of the clock.
        clock->Advance(0.99);
        EXPECT_TRUE(seen.alerts.empty());
        clock->Advance(0.01);
        ASSERT_EQ(seen.alerts.size(), 1u);
        EXPECT_EQ(seen.order, (std::vector<std::string>{"error", "alert"}));
        const auto& alert = *seen.alerts[0];
        EXPECT_EQ(alert.Title(), row.title);
        EXPECT_EQ(alert.Message(), row.message);
        ASSERT_EQ(alert.Actions().size(), 1u);
        EXPECT_EQ(alert.Actions()[0]->Title(), "OK");
        EXPECT_EQ(alert.Actions()[0]->GetStyle(), ui::AlertAction::Style::kDefault);
        EXPECT_EQ(alert.Actions()[0]->TitleColor(),
                  controls::ThemeColor("AppTextHl", controls::CurrentTheme()));
        EXPECT_EQ(alert.ButtonFor(*alert.Actions()[0])->AccessibilityIdentifier(), "alert.OK");
        // Stands for pressing "OK". The check after it shows that this is what releases the task.
        alert.Actions()[0]->Run();
        EXPECT_FALSE(client->Task);
    }
}

// The "timeout" row of the table names no scenario, so the path over a real connection is tested
// here.
TEST_F(MathpixTest, TimeoutEndToEnd) {
    LoopbackServer server([](const auto&) { return *MathOcrScenarios::Answer("slow"); });
    auto config = Config(server);
    // Measured in real time, so it is kept short; the alert after it still waits for the virtual
    // clock.
    config.timeoutSeconds = 0.3;
    auto client = Client(config);
    client->ProcessPng(Png(), Mathpix::RequestOptions());
    ASSERT_TRUE(PumpUntil([&] { return seen.errors > 0; }));
    clock->Advance(1);
    ASSERT_EQ(seen.alerts.size(), 1u);
    EXPECT_EQ(seen.alerts[0]->Title(), kNetworking);
    EXPECT_EQ(seen.alerts[0]->Message(), "The request timed out.");
}

// Checks that a request which was cancelled, or replaced by a newer one, calls neither callback.
TEST_F(MathpixTest, CancelledAndReplacedRequestsNeverDeliver) {
    LoopbackServer server([](const auto& r) {
        // The options are sent as part of the body, so a request made with {"second": true} can be
        // recognized by that word and answered at once, while others get the slow answer.
        return *MathOcrScenarios::Answer(r.body.find("second") != std::string::npos ? "success"
                                                                                    : "slow");
    });
    auto client = Client(Config(server));
    client->ProcessPng(Png(), Mathpix::RequestOptions());
    // Makes sure the request has reached the server, so that the cancellation hits one that is
    // under way and not one still waiting to be sent.
    ASSERT_TRUE(server.WaitForRequests(1, 5));
    client->CancelTask();
    EXPECT_FALSE(client->Task);
    // First real time for a late answer, then virtual time for a late alert. Either one alone
    // would leave the other kind of delivery unnoticed.
    PumpFor(2);
    clock->Advance(2);
    EXPECT_EQ(seen.successes + seen.errors, 0);
    EXPECT_TRUE(seen.alerts.empty());

    // Two in a row: the first is replaced and only the second answers.
    client->ProcessPng(Png(), Mathpix::RequestOptions());
    client->ProcessPng(Png(), {{"second", true}});
    ASSERT_TRUE(PumpUntil([&] { return seen.successes > 0; }));
    // Leaves time for a stray callback from the first request; without it the counts would be read
    // immediately after the first success.
    PumpFor(0.3);
    EXPECT_EQ(seen.successes, 1);
    EXPECT_EQ(seen.errors, 0);
}

// A failed request's alert appears a second later, when a newer request may already be running.
// Pressing its "OK" must release only the request it belongs to.
TEST_F(MathpixTest, StaleOkLeavesTheNewerRequestRunning) {
    LoopbackServer server([](const auto& r) {
        if (r.body.find("second") != std::string::npos) {
            auto a = *MathOcrScenarios::Answer("success");
            // Holds the second answer back for half a second of real time, so that the request is
            // still running when the stale "OK" is pressed.
            a.chunks[0].pauseMsBefore = 500;
            return a;
        }
        return *MathOcrScenarios::Answer("status-500");
    });
    auto client = Client(Config(server));
    client->ProcessPng(Png(), Mathpix::RequestOptions());
    // Only real time passes here, so the alert for the first request is still pending when the
    // second one starts.
    ASSERT_TRUE(PumpUntil([&] { return seen.errors == 1; }));
    client->ProcessPng(Png(), {{"second", true}});  // within the alert's second
    clock->Advance(1);
    ASSERT_EQ(seen.alerts.size(), 1u);
    seen.alerts[0]->Actions()[0]->Run();  // the stale "OK"
    EXPECT_TRUE(client->Task);
    // The task being set is not enough; the newer request must also still deliver its answer.
    ASSERT_TRUE(PumpUntil([&] { return seen.successes == 1; }));
}

// Without a running task AskRestartTask raises no alert and does not call the callback; with one
// it asks first and leaves the decision to the buttons.
TEST_F(MathpixTest, AskRestartTaskOnlyWhileRunning) {
    LoopbackServer server([](const auto&) { return *MathOcrScenarios::Answer("slow"); });
    auto client = Client(Config(server));
    int started = 0;
    client->AskRestartTask([&] { ++started; });
    clock->Advance(2);
    EXPECT_TRUE(seen.alerts.empty());

    client->ProcessPng(Png(), Mathpix::RequestOptions());
    client->AskRestartTask([&] { ++started; });
    clock->Advance(1);
    ASSERT_EQ(seen.alerts.size(), 1u);
    const auto& alert = *seen.alerts[0];
    EXPECT_EQ(alert.Title(), "Calculation In Progress");
    EXPECT_EQ(alert.Message(), "Recognition task is already running. Cancel it and run a new one?");
    ASSERT_EQ(alert.Actions().size(), 2u);
    EXPECT_EQ(alert.Actions()[0]->Title(), "Run a New One");
    EXPECT_EQ(alert.Actions()[0]->GetStyle(), ui::AlertAction::Style::kDefault);
    EXPECT_EQ(alert.Actions()[1]->Title(), "Let It Be");
    EXPECT_EQ(alert.Actions()[1]->GetStyle(), ui::AlertAction::Style::kCancel);
    EXPECT_EQ(alert.ButtonFor(*alert.Actions()[1])->AccessibilityIdentifier(), "alert.Let It Be");
    alert.Actions()[1]->Run();
    // Also covers the first call above, made while nothing was running, since both callbacks raise
    // the same counter.
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(client->Task);
    // Run() is called on the same alert object again, so both choices are tested without building
    // a second alert.
    alert.Actions()[0]->Run();
    EXPECT_EQ(started, 1);
    client->CancelTask();
}

// Two ways to fail before any network use: no configuration with a 5x5 image, and a valid
// configuration with an empty 0x0 image.
TEST_F(MathpixTest, NothingSentWithoutConfigurationOrImage) {
    LoopbackServer server([](const auto&) { return *MathOcrScenarios::Answer("success"); });
    struct Case {
        bool configured;
        int width;
        const char* title;
        const char* message;
    } cases[] = {{false, 5, Mathpix::kNotSetUpTitle, Mathpix::kNotSetUpMessage},
                 {true, 0, kUnsuccessful, kTransmission}};
    for (const auto& c : cases) {
        seen = {};
        auto client = Client(c.configured ? std::optional(Config(server)) : std::nullopt);
        gfx::Bitmap image(c.width, c.width);
        client->ProcessImage(image, Mathpix::RequestOptions());
        // Nothing is pumped between the call and this check, so the error callback has to run
        // within ProcessImage itself.
        EXPECT_EQ(seen.errors, 1);
        EXPECT_FALSE(client->Task);
        // The alert waits for the same second as after a network failure, although the error is
        // known at once.
        clock->Advance(1);
        ASSERT_EQ(seen.alerts.size(), 1u);
        EXPECT_EQ(seen.order, (std::vector<std::string>{"error", "alert"}));
        EXPECT_EQ(seen.alerts[0]->Title(), c.title);
        EXPECT_EQ(seen.alerts[0]->Message(), c.message);
    }
    // Without a configuration the alert says what works without the service, what needs it and
    // how to set it up, not to try again.
    for (const char* words : {"Handwriting selected on the pad is calculated on this machine",
                              "Photos need", "TALLIVO_MATHOCR_URL", "TALLIVO_MATHOCR_APP_ID",
                              "TALLIVO_MATHOCR_APP_KEY", "mathocr.json", "chmod 600"})
        EXPECT_NE(std::string(Mathpix::kNotSetUpMessage).find(words), std::string::npos) << words;
    EXPECT_EQ(std::string(Mathpix::kNotSetUpMessage).find("Try again"), std::string::npos);
    // Gives a connection time to show up before the count is read. The count covers connections
    // and not just complete requests, so even an opened and abandoned one would fail.
    PumpFor(0.2);
    EXPECT_EQ(server.Connections(), 0u);
}

// Read() gets its environment as a function and its file as a path, so the cases need not touch
// the real environment or a user's own file.
TEST(MathOcrConfigTest, EnvironmentThenOwnerOnlyFile) {
    // The process id keeps test runs that happen at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("mathocr-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto file = dir / "mathocr.json";
    // The temporary stream is closed at the end of its statement, so the text is on disk before
    // the mode changes. The mode is set explicitly because that of a newly created file depends on
    // the umask.
    auto write = [&](const std::string& text, mode_t mode) {
        std::ofstream(file) << text;
        chmod(file.c_str(), mode);
    };
    using Env = std::map<std::string, std::string>;
    struct Case {
        const char* name;
        Env env;
        // With nullopt no file is written, and `mode` then has no effect.
        std::optional<std::string> fileText;
        mode_t mode;
        bool ok;
        std::string url;
        // Part of the text that Read() must report when it refuses; used only when `ok` is false.
        std::string problemHas;
        // clang-format off
    } cases[] = {
        {"environment", {{"TALLIVO_MATHOCR_URL", "https://ocr.example.com"}, {"TALLIVO_MATHOCR_APP_ID", "id_1"}, {"TALLIVO_MATHOCR_APP_KEY", "k.e-y"}}, std::nullopt, 0600, true, "https://ocr.example.com", ""},
        {"environment over file", {{"TALLIVO_MATHOCR_URL", "http://127.0.0.1:9"}, {"TALLIVO_MATHOCR_APP_ID", "a"}, {"TALLIVO_MATHOCR_APP_KEY", "b"}}, R"({"url":"https://file.example.com","app_id":"f","app_key":"g"})", 0600, true, "http://127.0.0.1:9", ""},
        {"file", {}, R"({"url":"https://file.example.com/","app_id":"f","app_key":"g"})", 0600, true, "https://file.example.com", ""},
        {"group-readable file", {}, R"({"url":"https://file.example.com","app_id":"f","app_key":"g"})", 0640, false, "", "chmod 600"},
        {"nothing", {}, std::nullopt, 0600, false, "", "TALLIVO_MATHOCR_URL"},
        {"http elsewhere", {{"TALLIVO_MATHOCR_URL", "http://ocr.example.com"}, {"TALLIVO_MATHOCR_APP_ID", "a"}, {"TALLIVO_MATHOCR_APP_KEY", "b"}}, std::nullopt, 0600, false, "", "address"},
        {"path", {{"TALLIVO_MATHOCR_URL", "https://ocr.example.com/v3"}, {"TALLIVO_MATHOCR_APP_ID", "a"}, {"TALLIVO_MATHOCR_APP_KEY", "b"}}, std::nullopt, 0600, false, "", "address"},
        {"user information", {{"TALLIVO_MATHOCR_URL", "https://me:pw@ocr.example.com"}, {"TALLIVO_MATHOCR_APP_ID", "a"}, {"TALLIVO_MATHOCR_APP_KEY", "b"}}, std::nullopt, 0600, false, "", "address"},
        {"query", {{"TALLIVO_MATHOCR_URL", "https://ocr.example.com?x=1"}, {"TALLIVO_MATHOCR_APP_ID", "a"}, {"TALLIVO_MATHOCR_APP_KEY", "b"}}, std::nullopt, 0600, false, "", "address"},
        {"line break in id", {{"TALLIVO_MATHOCR_URL", "https://ocr.example.com"}, {"TALLIVO_MATHOCR_APP_ID", "a\r\nX-Evil: 1"}, {"TALLIVO_MATHOCR_APP_KEY", "b"}}, std::nullopt, 0600, false, "", "identifier"},
        {"space in key", {{"TALLIVO_MATHOCR_URL", "https://ocr.example.com"}, {"TALLIVO_MATHOCR_APP_ID", "a"}, {"TALLIVO_MATHOCR_APP_KEY", "secret key"}}, std::nullopt, 0600, false, "", "key"},
        {"key too long", {{"TALLIVO_MATHOCR_URL", "https://ocr.example.com"}, {"TALLIVO_MATHOCR_APP_ID", "a"}, {"TALLIVO_MATHOCR_APP_KEY", std::string(257, 'k')}}, std::nullopt, 0600, false, "", "key"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The file of the previous case would otherwise still be there, and "nothing" could then
        // find a configuration.
        std::filesystem::remove(file);
        if (c.fileText) write(*c.fileText, c.mode);
        auto env = [&](const char* name) -> std::optional<std::string> {
            auto it = c.env.find(name);
            if (it == c.env.end()) return std::nullopt;
            return it->second;
        };
        std::string problem;
        auto config = MathOcrConfig::Read(env, file, &problem);
        EXPECT_EQ(config.has_value(), c.ok) << c.name << ": " << problem;
        if (config) {
            EXPECT_EQ(config->baseUrl, c.url) << c.name;
            // The path is appended to the cleaned address, so a slash left at its end would show
            // up here as "//v3/text".
            EXPECT_EQ(config->Endpoint(), c.url + "/v3/text") << c.name;
        } else {
            EXPECT_NE(problem.find(c.problemHas), std::string::npos) << c.name << ": " << problem;
            // A refusal may name the setting at fault but must not quote its value: "secret" is
            // part of the key in the "space in key" case, and "g" in quotes is the key as the
            // files spell it.
            EXPECT_EQ(problem.find("secret"), std::string::npos);
            EXPECT_EQ(problem.find("\"g\""), std::string::npos);
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace recognition
