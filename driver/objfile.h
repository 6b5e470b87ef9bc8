// The objects of the run, from the name each is made under to its end.
//
// Each source file compiles into one object.  The object has the name the
// user knows it by (p.obj, or the -o name of `yf90 -c p.f90 -o q.o`) and
// the name it is written under while it is made: the same name for a
// compile only, a private name of the run's own in the working directory
// (.p-XXXXXX.obj) for a compile-and-link, so that two runs in one
// directory never write, link or remove each other's objects and an
// object the user made earlier is neither replaced nor removed.  The
// assembler listing (-qlist) is named after the user's name (p.asm) and is
// the user's: it is never removed.
//
// After the link the objects made for it go when the link succeeded;
// otherwise each private object holding an object is published: it takes
// the user's name, unless a file of that name exists.  The files of the
// run that the link needs but the user never sees (private objects, the
// link-time step's files) go after the link whatever its result, and on
// every earlier way out (a signal, a fatal error) with the rest of what the
// run made.
#pragma once
#include <string>
#include <utility>
#include <vector>

class ObjectFiles {
 public:
  // Forgets everything (the run begins).
  void reset();

  // Decides the object of the source about to be compiled.  `source_name`
  // is the source's name without directory and extension; `given` the -o
  // name of a compile only of one source (else null or empty); `link`
  // whether the command links.  With `link` the object gets a private name
  // (reserved as an empty file, with the signal handler installed) unless
  // none can be made here; then it is made under the user's name.
  void begin_source(const char* source_name, const char* given, bool link);
  // The same for a command that is only shown (-#): the user's name, no file.
  void begin_shown_source(const char* source_name);
  // The current source's object: the name the back end writes, the name
  // the user knows, and the base name of its listings (p for p.asm).
  const char* made_name() const { return current_.made.c_str(); }
  const std::string& user_name() const { return current_.user; }
  std::string listing_base() const;
  // The object is unfinished from the start of its back end (which removes
  // an old file of its name first) to the end of its source's compile
  // (the IPA file put into it): on the temporary-file list, so that a
  // signal meanwhile removes it.  Listed once however often it is called.
  void list_while_made() const;
  void finished() const;
  // The source's compile is over: a private name that got no object goes.
  // True when the object exists; it then goes to the link.
  bool end_source();

  // The name the user knows an object by: the plain name for the run's
  // private object, else the object's own name.
  std::string user_name_of(const std::string& object) const;

  // An object on the link that the run made and removes after a
  // successful link (the sources' objects, whatever their names).
  void add_linked_object(const std::string& name);
  // A file the run made for the link that goes after it whatever its
  // result (the link-time step's files), and on any earlier way out.
  void add_run_file(const std::string& name);

  // After the link (or when there was none): `linked` removes the objects
  // made for it, else the private objects are published; the run's files
  // go in both cases.  Under -v each object removed is named, under -#
  // only named.
  void finish_run(bool linked, int verbose);
  // The run's files go, and no object is published (the command ends
  // before its link).
  void remove_run_files();

 private:
  struct Object {
    std::string user;  // the name the user knows
    std::string made;  // the name it is written under
  };
  void publish_private_objects();
  void remove_linked_objects(int verbose);

  Object current_;
  // The private objects of the run (made under their private names).
  std::vector<Object> private_;
  // Removed after a successful link.
  std::vector<std::string> linked_;
  // Removed after the link whatever its result.
  std::vector<std::string> run_files_;
};

// The run's objects.
extern ObjectFiles run_objects;

// The base name of an object's listings: its name without the extension
// (q for q.o, dir/p for dir/p.obj).
std::string listing_base_of(const std::string& object);
