// A scripted math-OCR service on 127.0.0.1 for trying the client by hand:
//   mathocr_server [--port P] --scenario NAME [--count K]
// Prints its port, answers every request with the scenario, stops after K requests (default 1)
// or ten minutes.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "tests/support/LoopbackServer.h"
#include "tests/support/MathOcrScenarios.h"

int main(int argc, char** argv) {
    int port = 0;
    std::size_t count = 1;
    std::string scenario;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--port" && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (a == "--scenario" && i + 1 < argc)
            scenario = argv[++i];
        else if (a == "--count" && i + 1 < argc)
            count = static_cast<std::size_t>(std::max(1, std::atoi(argv[++i])));
        else {
            std::cerr << "usage: mathocr_server [--port P] --scenario NAME [--count K]\n";
            return 2;
        }
    }
    if (!test::MathOcrScenarios::Answer(scenario)) {
        std::cerr << "mathocr_server: unknown scenario \"" << scenario << "\"; one of:";
        for (const auto& n : test::MathOcrScenarios::Names()) std::cerr << ' ' << n;
        std::cerr << '\n';
        return 2;
    }
    test::LoopbackServer::Options options;
    options.port = port;
    options.lifetimeSeconds = 600;
    options.maxRequests = count;
    try {
        test::LoopbackServer server(
            [&](const auto&) { return *test::MathOcrScenarios::Answer(scenario); }, options);
        std::cout << server.Port() << std::endl;
        server.Wait();
    } catch (const std::exception& e) {
        std::cerr << "mathocr_server: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
