#include "support/memory_devices.h"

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

std::unique_ptr<OutputStream> MemoryDevices::create_file(const std::string& name) {
  if (name.empty() || unopenable.count(name)) return nullptr;
  files[name].clear();
  return std::make_unique<MemoryStream>(OutputStream::Kind::file, [this, name](std::string&& bytes) {
    if (unwritable.count(name)) return false;
    files[name] = std::move(bytes);
    return true;
  });
}

std::unique_ptr<OutputStream> MemoryDevices::open_printer() {
  return std::make_unique<MemoryStream>(OutputStream::Kind::printer, [this](std::string&& bytes) {
    if (bytes.empty()) return true;  // no byte, no job
    if (printer_fails) return false;
    printer_jobs.push_back(std::move(bytes));
    return true;
  });
}

}  // namespace lexiweave
