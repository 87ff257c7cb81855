#pragma once

// The online-service stand-in's call log as the game tests read it: one line per call, with the
// function, its arguments as JSON text, the bytes it sent (hexadecimal pairs, for the calls that
// send a buffer) and its result.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

struct LoggedCall {
    std::string function, arguments, data;
    double result = 0;
};

inline std::string Between(const std::string& line, const std::string& open, const std::string& close) {
    const size_t start = line.find(open);
    if (start == std::string::npos) return std::string();
    const size_t end = line.find(close, start + open.size());
    return line.substr(start + open.size(), end == std::string::npos ? std::string::npos : end - start - open.size());
}

inline std::vector<LoggedCall> ReadCallLog(const std::string& file) {
    std::vector<LoggedCall> calls;
    std::ifstream log(file);
    for (std::string line; std::getline(log, line);) {
        calls.push_back({Between(line, "\"function\":\"", "\""), "[" + Between(line, "\"arguments\":[", "],\""),
                         Between(line, "\"data\":\"", "\""), std::strtod(Between(line, "\"result\":", "}").c_str(), nullptr)});
        calls.back().arguments += "]";
    }
    return calls;
}
