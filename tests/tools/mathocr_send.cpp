// Sends one PNG through the math-OCR client, configured as the program is (environment first,
// then mathocr.json), and prints one JSON object: what was sent (never the key) and the outcome.
//   mathocr_send [--timeout S] IMAGE.png

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "app/recognition/Mathpix.h"
#include "platform/core/Json.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Url.h"
#include "platform/core/UrlLoader.h"
#include "platform/render/Bitmap.h"
#include "platform/ui/AlertController.h"

// Loads the image and the configuration, hands them to a Mathpix client and then runs the main
// queue by hand until an answer or the deadline comes. Success and error arrive through two
// callbacks that fill the same JSON object and set the same flag, which ends the loop. Once the
// image has been read the exit status is 0 whatever the outcome, so callers must look at "result".
int main(int argc, char** argv) {
    std::optional<double> timeout;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--timeout" && i + 1 < argc)
            timeout = std::atof(argv[++i]);
        else if (file.empty() && !a.starts_with("--"))
            file = a;
        else
            file.clear(), i = argc;
    }
    // Also reached after an unknown option, a second file name or --timeout without a value, each
    // of which clears the name and ends the loop.
    if (file.empty()) {
        std::cerr << "usage: mathocr_send [--timeout S] IMAGE.png\n";
        return 2;
    }
    std::string error;
    auto image = gfx::Bitmap::ReadPng(file, &error);
    if (!image) {
        std::cerr << "mathocr_send: cannot read " << file << ": " << error << '\n';
        return 1;
    }
    auto config = recognition::MathOcrConfig::Load();
    if (config && timeout) config->timeoutSeconds = *timeout;
    if (config) {
        auto url = core::Url::Parse(config->baseUrl);
        // Only a warning on standard error; the image is sent anyway. An address that cannot be
        // parsed or has no host counts as remote.
        if (!url || !url->host || !core::UrlLoader::IsLoopbackHost(*url->host))
            std::cerr << "mathocr_send: warning: the service address is not on this machine\n";
    }

    nlohmann::json out = nlohmann::json::object();
    bool done = false;
    auto client = std::make_shared<recognition::Mathpix>(
        [&](const nlohmann::json& answer) {
            out["outcome"] = {{"result", "success"}, {"answer", answer}};
            done = true;
        },
        [] {}, config);
    // Set before ProcessImage so that an alert raised during that call is recorded too.
    client->SetPresenter([&](std::shared_ptr<ui::AlertController> alert) {
        out["outcome"] = {
            {"result", "error"}, {"title", alert->Title()}, {"message", alert->Message()}};
        done = true;
    });
    client->ProcessImage(*image, recognition::Mathpix::RequestOptions());
    if (client->Task) {
        const auto& r = client->Task->Request();
        std::string contentType;
        for (const auto& [n, v] : r.headers)
            if (n == "Content-Type") contentType = v;
        // The boundary is what follows the first "=" of the content type; without one, npos + 1
        // wraps to 0 and the whole value is printed.
        out["request"] = {{"url", r.url},
                          {"boundary", contentType.substr(contentType.find('=') + 1)},
                          {"body_bytes", r.body.size()},
                          {"app_id", config->MaskedAppId()}};
    }
    auto& queue = core::MainQueue::Main();
    // Five times the --timeout value plus five seconds: 55 for 10, and 305 when the option is
    // absent, whatever the configuration holds.
    auto limit = std::chrono::steady_clock::now() +
                 std::chrono::duration<double>(5 * (timeout.value_or(60)) + 5);
    while (!done && std::chrono::steady_clock::now() < limit) {
        queue.RunQueued();
        queue.RunDueTimers();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!done) out["outcome"] = {{"result", "cancelled"}};
    std::cout << out.dump(2) << std::endl;
    return 0;
}
