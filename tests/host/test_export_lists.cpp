// The export lists of the two libraries: the dynamic symbol table of each built library (read
// with nm and c++filt) against exported_names.txt. A listed name that is missing fails, and so
// does an exported name that belongs to nothing listed: a hidden helper or a standard-library
// instantiation that leaked into the interface.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Expected {
  std::set<std::string> functions, hidden, classes, members, additions;
  std::map<std::string, std::vector<std::string>> baseOf;  // addition -> classes it serves
};

std::map<std::string, Expected> ReadLists(const std::string& path) {
  std::map<std::string, Expected> lists;
  std::ifstream in(path);
  std::string line;
  Expected* current = nullptr;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind, name;
    if (!(words >> kind >> name) || kind[0] == '#') continue;
    if (kind == "library") {
      current = &lists[name];
      continue;
    }
    if (!current) continue;
    if (kind == "function") current->functions.insert(name);
    if (kind == "hidden") current->hidden.insert(name);
    if (kind == "class") current->classes.insert(name);
    if (kind == "member") current->members.insert(name);
    if (kind == "addition") {
      current->additions.insert(name);
      std::string of, served;
      if (words >> of && of == "of")
        while (words >> served) current->baseOf[name].push_back(served);
    }
  }
  return lists;
}

// The demangled names of the library's defined dynamic symbols.
std::vector<std::string> ExportedNames(const std::string& library) {
  std::vector<std::string> names;
  const std::string command = "nm -D --defined-only '" + library + "' | c++filt";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return names;
  char buffer[8192];
  while (fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // "address type name": the name is everything after the type letter.
    const size_t type = line.find(' ');
    if (type == std::string::npos || line.size() < type + 3) continue;
    names.push_back(line.substr(type + 3));
  }
  pclose(pipe);
  return names;
}

// What one exported symbol belongs to: a class (with the member it names, if any) or a
// function.
struct Owner {
  std::string cls;     // empty for a plain function
  std::string member;  // "Class::name", empty for a class's tables
  std::string function;
};

Owner OwnerOf(std::string name) {
  static const char* const kTablePrefixes[] = {"typeinfo name for ", "typeinfo for ", "vtable for ",
                                               "VTT for ", "construction vtable for "};
  static const char* const kThunkPrefixes[] = {"non-virtual thunk to ", "virtual thunk to ",
                                               "covariant return thunk to ", "guard variable for "};
  Owner owner;
  for (const char* prefix : kTablePrefixes) {
    if (name.rfind(prefix, 0) == 0) {
      owner.cls = name.substr(std::string(prefix).size());
      return owner;
    }
  }
  for (const char* prefix : kThunkPrefixes)
    if (name.rfind(prefix, 0) == 0) name = name.substr(std::string(prefix).size());
  const size_t paren = name.find_first_of("(<");
  const std::string head = name.substr(0, paren);
  const size_t scope = head.find("::");
  if (scope == std::string::npos) {
    owner.function = head;
    return owner;
  }
  owner.cls = head.substr(0, scope);
  const size_t next = head.find_first_of(":[", scope + 2);
  owner.member = head.substr(0, next);
  return owner;
}

struct Library {
  const char* what;
  const char* path;
  size_t least;  // fewer exported symbols than this means nm read nothing useful
};

TEST(ExportLists, EachLibraryExportsItsListedNamesAndNothingElse) {
  const std::map<std::string, Expected> lists = ReadLists(KV_EXPORTED_NAMES);
  ASSERT_EQ(lists.size(), 2u) << KV_EXPORTED_NAMES;
  const Library libraries[] = {{"GX_Opengl", KV_GX_LIBRARY, 400},
                               {"kvar_video", KV_VIDEO_LIBRARY, 35}};
  for (const Library& library : libraries) {
    SCOPED_TRACE(library.what);
    const Expected& expected = lists.at(library.what);
    const std::vector<std::string> names = ExportedNames(library.path);
    ASSERT_GE(names.size(), library.least) << library.path;

    std::set<std::string> functions, members, strays;
    for (const std::string& name : names) {
      const Owner owner = OwnerOf(name);
      if (owner.cls.empty()) {
        // An extern "C" function: its symbol is its bare name.
        if (owner.function == name) functions.insert(name);
        const bool known =
            expected.functions.count(owner.function) || expected.additions.count(owner.function);
        if (!known || owner.function != name) strays.insert(name);
        continue;
      }
      if (!expected.classes.count(owner.cls) && !expected.additions.count(owner.cls)) {
        strays.insert(name);
        continue;
      }
      if (owner.member.empty()) continue;
      members.insert(owner.member);
      const auto base = expected.baseOf.find(owner.cls);
      if (base == expected.baseOf.end()) continue;
      const std::string name_part = owner.member.substr(owner.cls.size());
      for (const std::string& served : base->second) members.insert(served + name_part);
    }

    size_t checked = 0;
    for (const std::string& function : expected.functions) {
      EXPECT_TRUE(functions.count(function)) << "not exported: " << function;
      ++checked;
    }
    for (const std::string& function : expected.hidden) {
      EXPECT_FALSE(functions.count(function)) << "exported, but kept inside: " << function;
      ++checked;
    }
    for (const std::string& member : expected.members) {
      EXPECT_TRUE(members.count(member)) << "not exported: " << member;
      ++checked;
    }
    for (const std::string& addition : expected.additions) {
      EXPECT_TRUE(functions.count(addition) || members.count(addition + "::" + addition))
          << "listed addition not exported: " << addition;
      ++checked;
    }
    for (const std::string& stray : strays) ADD_FAILURE() << "exported, but not listed: " << stray;
    EXPECT_EQ(checked, expected.functions.size() + expected.hidden.size() +
                           expected.members.size() + expected.additions.size());
    EXPECT_GT(checked, 30u);
  }
}

}  // namespace
