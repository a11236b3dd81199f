/*
 * Converts one SVG file at a time into PNG bytes by running outside programs. Rasterise makes the
 * temporary folder on first use, runs the converter, then the optimiser if there is one, and reads
 * the result back into memory. Run starts each program, waits for it, and turns a failed start, a
 * bad exit status or a signal into a message. The destructor removes the folder with all it holds.
 */
#include "tools/wwbundle/SvgRasteriser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

extern char** environ;

namespace wwbundle {

namespace {

std::string FirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

SvgRasteriser::SvgRasteriser(std::string program, std::string optimiser)
    : program_(std::move(program)), optimiser_(std::move(optimiser)) {}

SvgRasteriser::~SvgRasteriser() {
  if (folder_.empty()) return;
  // With an error code, remove_all reports a file it cannot delete without throwing, which would
  // end the program in a destructor.
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

bool SvgRasteriser::EnsureFolder(std::string& error) {
  if (!folder_.empty()) return true;
  std::error_code ec;
  // mkdtemp writes the chosen name over the X characters, so it needs a string it can change.
  // folder_ is set only after success, so a later call tries again.
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "wwbundle-XXXXXX").string();
  if (ec || !::mkdtemp(pattern.data())) {
    error = std::string("cannot make a temporary folder: ") + std::strerror(errno);
    return false;
  }
  folder_ = pattern;
  return true;
}

bool SvgRasteriser::Rasterise(const std::filesystem::path& svg, std::vector<std::uint8_t>& png,
                              std::string& error) {
  const std::string where = svg.string() + ": ";
  if (!EnsureFolder(error)) {
    error = where + error;
    return false;
  }
  // Our own names for the outputs; an absolute input path cannot pass for an option.
  const std::string stem = std::to_string(count_++);
  const std::string output = (folder_ / (stem + ".png")).string();
  const std::string messages = (folder_ / (stem + ".err")).string();
  const std::string input = std::filesystem::absolute(svg).string();
  if (!Run({program_, "--format=png", "--output=" + output, input}, messages, "librsvg2-bin",
           error)) {
    error = where + error;
    return false;
  }
  // Lossless and deterministic: the bundles stay byte for byte the same.
  if (!optimiser_.empty() &&
      !Run({optimiser_, "-quiet", "-o2", "-strip", "all", output}, messages, "optipng", error)) {
    error = where + error;
    return false;
  }
  // An exit status of 0 does not prove that a picture was written, so opening it is the test.
  std::ifstream in(output, std::ios::binary);
  if (!in) {
    error = where + program_ + " wrote no picture";
    return false;
  }
  png.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

bool SvgRasteriser::Run(std::vector<std::string> args, const std::string& messages,
                        const std::string& package, std::string& error) const {
  const std::string program = args.front();
  std::vector<char*> argv;
  // argv points into the strings of `args`, which must stay unchanged until the program has been
  // started.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // Truncating on every run means that after the optimiser fails, the first line is its own and
  // not one left by the converter.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, messages.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so the message is made from that and not from
  // errno.
  if (spawned != 0) {
    error =
        "cannot run " + program + " (install Debian's " + package + "): " + std::strerror(spawned);
    return false;
  }
  int status = 0;
  // A signal can interrupt the wait while the child still runs; then the wait is simply repeated.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      error = "lost track of " + program + ": " + std::strerror(errno);
      return false;
    }
  }
  // The exit status has meaning only when the program ended by itself, so that is tested first.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    const std::string why = FirstLine(messages);
    error = program + " cannot " + (program == program_ ? "rasterise it" : "optimise its picture") +
            (WIFEXITED(status) ? " (exit status " + std::to_string(WEXITSTATUS(status)) + ")"
                               : std::string(" (killed by a signal)")) +
            (why.empty() ? std::string() : ": " + why);
    return false;
  }
  return true;
}

}  // namespace wwbundle
