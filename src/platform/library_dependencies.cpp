#include "platform/library_dependencies.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

struct Needs {
  std::vector<std::string> libraries;
  std::vector<std::string> runPaths;
};

// DT_NEEDED and DT_RUNPATH / DT_RPATH of a 64-bit ELF file; false when it is not one.
bool readNeeds(const std::string& path, Needs& needs) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || size_t(st.st_size) < sizeof(Elf64_Ehdr)) {
    ::close(fd);
    return false;
  }
  const size_t size = size_t(st.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) return false;
  const auto* base = static_cast<const unsigned char*>(map);
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(base);
  const auto inside = [&](uint64_t offset, uint64_t length) { return offset <= size && length <= size - offset; };
  bool ok = false;
  if (std::equal(header->e_ident, header->e_ident + SELFMAG, ELFMAG) && header->e_ident[EI_CLASS] == ELFCLASS64 &&
      header->e_phentsize == sizeof(Elf64_Phdr) && inside(header->e_phoff, uint64_t(header->e_phnum) * sizeof(Elf64_Phdr))) {
    const auto* segments = reinterpret_cast<const Elf64_Phdr*>(base + header->e_phoff);
    // The file offset of a virtual address, through the loadable segments.
    const auto offsetOf = [&](uint64_t address, uint64_t& offset) {
      for (int i = 0; i < header->e_phnum; ++i) {
        const Elf64_Phdr& s = segments[i];
        if (s.p_type == PT_LOAD && address >= s.p_vaddr && address - s.p_vaddr < s.p_filesz) {
          offset = s.p_offset + (address - s.p_vaddr);
          return true;
        }
      }
      return false;
    };
    for (int i = 0; i < header->e_phnum; ++i) {
      const Elf64_Phdr& s = segments[i];
      if (s.p_type != PT_DYNAMIC || !inside(s.p_offset, s.p_filesz)) continue;
      const auto* entries = reinterpret_cast<const Elf64_Dyn*>(base + s.p_offset);
      const size_t count = s.p_filesz / sizeof(Elf64_Dyn);
      uint64_t strtab = 0, strsz = 0;
      for (size_t e = 0; e < count && entries[e].d_tag != DT_NULL; ++e) {
        if (entries[e].d_tag == DT_STRTAB) strtab = entries[e].d_un.d_ptr;
        if (entries[e].d_tag == DT_STRSZ) strsz = entries[e].d_un.d_val;
      }
      uint64_t strings = 0;
      if (!offsetOf(strtab, strings) || !inside(strings, strsz)) break;
      const auto text = [&](uint64_t at) -> std::string {
        if (at >= strsz) return {};
        const char* begin = reinterpret_cast<const char*>(base + strings + at);
        return std::string(begin, strnlen(begin, strsz - at));
      };
      for (size_t e = 0; e < count && entries[e].d_tag != DT_NULL; ++e) {
        if (entries[e].d_tag == DT_NEEDED) needs.libraries.push_back(text(entries[e].d_un.d_val));
        if (entries[e].d_tag == DT_RUNPATH || entries[e].d_tag == DT_RPATH) {
          const std::string list = text(entries[e].d_un.d_val);
          for (size_t from = 0; from <= list.size();) {
            const size_t colon = std::min(list.find(':', from), list.size());
            if (colon > from) needs.runPaths.push_back(list.substr(from, colon - from));
            from = colon + 1;
          }
        }
      }
      ok = true;
      break;
    }
  }
  ::munmap(map, size);
  return ok;
}

// The folders the loader searches by default, as it reports them.
std::vector<std::string> defaultFolders() {
  std::vector<std::string> folders;
  void* self = ::dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
  Dl_serinfo size;
  if (self && ::dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0) {
    std::vector<char> buffer(size.dls_size);
    auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
    *info = size;
    if (::dlinfo(self, RTLD_DI_SERINFO, info) == 0)
      for (unsigned i = 0; i < info->dls_cnt; ++i) folders.emplace_back(info->dls_serpath[i].dls_name);
  }
  if (self) ::dlclose(self);
  return folders;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

class DependencyWalk {
 public:
  void visit(const std::string& soname, const std::vector<std::string>& runPaths, const std::string& origin) {
    if (!seen_.insert(soname).second) return;
    // Loaded already: so is everything it needs.
    if (void* loaded = ::dlopen(soname.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
      ::dlclose(loaded);
      return;
    }
    const std::string path = find(soname, runPaths, origin);
    Needs needs;
    if (path.empty() || !readNeeds(path, needs)) return;
    for (const std::string& library : needs.libraries) visit(library, needs.runPaths, folderOf(path));
    order_.push_back(path);
  }
  const std::vector<std::string>& order() const { return order_; }

 private:
  std::string find(const std::string& soname, const std::vector<std::string>& runPaths, const std::string& origin) {
    if (soname.find('/') != std::string::npos) return soname;
    std::vector<std::string> folders;
    for (std::string folder : runPaths) {
      if (folder.rfind("$ORIGIN", 0) == 0) folder = origin + folder.substr(7);
      folders.push_back(folder);
    }
    folders.insert(folders.end(), defaults_.begin(), defaults_.end());
    for (const std::string& folder : folders) {
      const std::string candidate = folder + '/' + soname;
      if (::access(candidate.c_str(), R_OK) == 0) return candidate;
    }
    return {};
  }

  std::vector<std::string> defaults_ = defaultFolders();
  std::set<std::string> seen_;
  std::vector<std::string> order_;
};

}  // namespace

std::vector<std::string> dependenciesInLoadOrder(const char* soname) {
  DependencyWalk walk;
  walk.visit(soname, {}, {});
  return walk.order();
}

bool openDependenciesOneByOne(const char* soname, const std::function<bool()>& stop) {
  std::vector<std::string> order = dependenciesInLoadOrder(soname);
  if (!order.empty()) order.pop_back();  // the library itself: its caller opens it
  // Handles stay open for the run, as the library's own dlopen would keep them.
  for (const std::string& path : order) {
    if (stop && stop()) return false;
    ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  return true;
}
