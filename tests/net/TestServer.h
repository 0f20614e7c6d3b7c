// The tests' HTTP server (data/http_server.py) as a child process on free ports of
// 127.0.0.1, started once per test program and ended by closing its standard input.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include "net/CHttpSocket.h"

namespace velmora::test {

class TestServer {
 public:
  // A function-local static starts the server on first use, and its destructor stops it at program
  // exit.
  static TestServer& instance() {
    static TestServer server;
    return server;
  }
  // A listener name the server did not report gives port 0.
  int port(const std::string& name) const {
    const auto found = m_ports.find(name);
    return found == m_ports.end() ? 0 : found->second;
  }
  std::string url(const std::string& path, const std::string& listener = "plain") const {
    // Every listener other than "plain" is addressed as https.
    const bool plain = listener == "plain";
    return std::string(plain ? "http" : "https") + "://127.0.0.1:" + std::to_string(port(listener)) + path;
  }
  ~TestServer() {
    // Closing the child's standard input tells the server to end, and waitpid then reaps it.
    if (m_input >= 0) ::close(m_input);
    if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
  }

 private:
  TestServer() {
    int toChild[2];
    int fromChild[2];
    // If either pipe fails, the port map stays empty and every port is 0.
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
    m_pid = ::fork();
    // In the child, the pipes become stdin and stdout before python3 runs the server script. If
    // exec fails, the child exits with 127.
    if (m_pid == 0) {
      ::dup2(toChild[0], 0);
      ::dup2(fromChild[1], 1);
      ::close(toChild[1]);
      ::close(fromChild[0]);
      const std::string script = std::string(VELMORA_TEST_DATA) + "/http_server.py";
      ::execlp("python3", "python3", script.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    m_input = toChild[1];
    // The server's first output line lists its ports. It is read one byte at a time so that
    // nothing past the newline is consumed.
    std::string line;
    char c = 0;
    while (::read(fromChild[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(fromChild[0]);
    // {"plain": 1234, "good": 1235, ...}
    std::size_t at = 0;
    // For {"plain": 1234, "good": 1235}, the first quote pair gives "plain". atoi after the next
    // ':' skips the space and reads 1234, and the search resumes at the following ','. With no
    // further ',' the loop ends.
    while ((at = line.find('"', at)) != std::string::npos) {
      const std::size_t end = line.find('"', at + 1);
      const std::string name = line.substr(at + 1, end - at - 1);
      m_ports[name] = std::atoi(line.c_str() + line.find(':', end) + 1);
      at = line.find(',', end);
      if (at == std::string::npos) break;
    }
  }

  pid_t m_pid = -1;
  int m_input = -1;
  std::map<std::string, int> m_ports;
};

// Steps a request until it ends (or a generous bound, so a fault cannot hang the run).
inline CHttpSocket::Step runToEnd(CHttpSocket& socket, int* steps = nullptr) {
  // The 20-second bound makes a stalled request return STEP_PENDING instead of hanging. If steps
  // is given, it receives the number of step calls made.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int count = 0;
  while (std::chrono::steady_clock::now() < limit) {
    ++count;
    const CHttpSocket::Step step = socket.step();
    if (step != CHttpSocket::STEP_PENDING) {
      if (steps) *steps = count;
      return step;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (steps) *steps = count;
  return CHttpSocket::STEP_PENDING;
}

}  // namespace velmora::test
