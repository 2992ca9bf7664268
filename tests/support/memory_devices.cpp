#include "support/memory_devices.h"

#include "console/failure_report.h"

namespace lexiweave {

namespace {

class MemoryStream final : public OutputStream {
 public:
  MemoryStream(Kind kind, std::function<bool(std::string&&)> deliver)
      : OutputStream(kind), deliver_(std::move(deliver)) {}
  void write(std::string_view bytes) override { bytes_ += bytes; }
  bool close() override { return deliver_(std::move(bytes_)); }

 private:
  std::string bytes_;
  std::function<bool(std::string&&)> deliver_;
};

}  // namespace

void MemoryDevices::note(DeviceEvent::Kind kind, const std::string& name, bool failed) {
  events.push_back({kind, name, failed, where_now ? where_now() : 0});
}

std::unique_ptr<OutputStream> MemoryDevices::create_file(const std::string& name) {
  const int place = creations_++;
  if (name.empty() || unopenable.count(name) || place_fails(failing_creations, place)) {
    note(DeviceEvent::Kind::create, name, true);
    return nullptr;
  }
  note(DeviceEvent::Kind::create, name, false);
  files[name].clear();
  const bool writes_fail = unwritable.count(name) != 0 || place_fails(failing_writes, place);
  return std::make_unique<MemoryStream>(OutputStream::Kind::file,
                                        [this, name, writes_fail](std::string&& bytes) {
    note(DeviceEvent::Kind::write, name, writes_fail);
    if (writes_fail) {
      files.erase(name);  // what a full disk leaves is no page
      return false;
    }
    files[name] = std::move(bytes);
    return true;
  });
}

std::unique_ptr<OutputStream> MemoryDevices::open_printer(const PageExtent& page) {
  printer_extents.push_back(page);
  return std::make_unique<MemoryStream>(OutputStream::Kind::printer, [this](std::string&& bytes) {
    if (bytes.empty()) return true;  // no byte, no job
    const bool fails = printer_fails || place_fails(failing_jobs, jobs_++);
    note(DeviceEvent::Kind::print, "", fails);
    if (fails) return false;
    printer_jobs.push_back(std::move(bytes));
    return true;
  });
}

namespace {

// fontconfig and cairo give back what they keep for the process at its
// exit, once every MemoryDevices is gone, as the programs do: the leak check
// of a sanitized test then sees nothing left.
struct FontLibrariesAtExit {
  bool used = false;
  ~FontLibrariesAtExit() {
    if (used) release_font_libraries();
  }
};
FontLibrariesAtExit font_libraries_at_exit;

}  // namespace

DrawingSetup MemoryDevices::drawing_setup() {
  if (!font_) font_ = PageFont::find();
  font_libraries_at_exit.used = true;
  return {paper, &*font_, std::nullopt};
}

void MemoryDevices::report_failure(std::string_view name, std::string_view reason) {
  failure_lines.push_back(failure_line(program, name, reason));
}

}  // namespace lexiweave
