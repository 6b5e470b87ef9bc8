// The link step's call graph: collection of the reached procedures from
// the IPA files, the graph's records, its walk order and "ipa.anal".
#include "ipa/callgr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>

#include "support/trace.h"

namespace {
// Builds the whole-program call graph from the loaded IPA files in two steps. CallGraphCollect
// registers the procedure names, follows calls from the main program and leaves its findings in
// `col`; CallGraphBuild turns them into the indexed tables of ipa.cg, links the walk order and
// frees `col`. Three maps lead from a loaded record's address to its index, so they hold only
// while the files stay loaded. Index 0 means none for nodes, ESDs, entries and arguments. Record
// references go through a check that yields null when it fails, which ends a chain early.
const uint8_t* rec(IPA_FILE_ANCHOR* a, int type, IpaRef r, uint32_t need) {
  if (!a || r.none()) return nullptr;
  return IpaRecordChecked(IpaTable(a, type), r, need);
}

// Ordinal 0 is a procedure's primary name; 1 and up are its alternate entries in chain order.
// add_call_edge adds the ordinal to the first entry's index.
struct NameEntry {
  int32_t ordinal;  // -1: a missing name
  int32_t node;     // collection number, -1 for a missing name
};

// What collection leaves for the build.
struct Collect {
  // Keyed by the name callers use, which for a contained procedure is "HOST$NAME".
  std::unordered_map<std::string, NameEntry> names;
  // Indexed by collection number. The null pair in slot 0 makes the numbers start at 1.
  std::vector<std::pair<uint8_t*, IPA_FILE_ANCHOR*>> node_and_anchor{{nullptr, nullptr}};
  // `reached` is the work list of the search and later sets the order of the graph's nodes; its
  // first element is the main program.
  std::vector<int32_t> reached, contained, block_data;
  // Counts calls through dummy procedures; at 0 the build skips the binding of dummies to
  // procedures.
  int32_t proc_parm_calls = 0;
  int32_t edge_total = 0;
};
// Lives from CallGraphCollect to the end of CallGraphBuild. LookupProcedure depends on it and
// answers 0 without it.
Collect* col = nullptr;

// The entries of a record in chain order.
std::vector<std::pair<IpaRef, const uint8_t*>> entry_chain(IPA_FILE_ANCHOR* a, const uint8_t* node) {
  std::vector<std::pair<IpaRef, const uint8_t*>> out;
  uint32_t n = ipa_get32(node, cgn::ENTRY_CNT);
  IpaRef r = ipa_getref(node, cgn::FIRST_ENTRY);
  // The bound from the file's own entry total ends a chain that loops back on itself. The result
  // can be shorter than ENTRY_CNT, so callers go by its size.
  for (uint32_t i = 0; i < n && i <= (uint32_t)a->proc_entry_cnt + 1 && !r.none(); ++i) {
    const uint8_t* p = rec(a, PROC_ENTRY_TABLE, r, PROC_ENTRY_MIN);
    if (!p) break;
    out.push_back({r, p});
    r = ipa_getref(p, pe::NEXT);
  }
  return out;
}

std::vector<const uint8_t*> call_chain(IPA_FILE_ANCHOR* a, const uint8_t* node) {
  std::vector<const uint8_t*> out;
  uint32_t n = ipa_get32(node, cgn::CALL_CNT);
  IpaRef r = ipa_getref(node, cgn::FIRST_CALL);
  // Bounded like entry_chain, here by the file's edge total. Collection and build both use this
  // walk, so they see the same calls in the same order.
  for (uint32_t i = 0; i < n && i <= (uint32_t)a->cg_edge_cnt + 1 && !r.none(); ++i) {
    const uint8_t* e = rec(a, CG_EDGE_TABLE, r, CG_EDGE_SIZE);
    if (!e) break;
    out.push_back(e);
    r = ipa_getref(e, cge::NEXT);
  }
  return out;
}

// The argument records of a call (they lie together in one chunk).
std::vector<const uint8_t*> call_args(IPA_FILE_ANCHOR* a, const uint8_t* edge) {
  std::vector<const uint8_t*> out;
  uint32_t n = ipa_get32(edge, cge::ARG_CNT);
  IpaRef r = ipa_getref(edge, cge::FIRST_ARG);
  for (uint32_t i = 0; i < n && !r.none(); ++i) {
    // There is no link to follow: argument i is found i * ARG_SIZE bytes after the first, in the
    // same chunk.
    const uint8_t* p = rec(a, ARG_TABLE, IpaRef{r.chunk, uint16_t(r.offset + i * ARG_SIZE)}, ARG_SIZE);
    if (!p) break;
    out.push_back(p);
  }
  return out;
}

std::string first_entry_name(IPA_FILE_ANCHOR* a, const uint8_t* node) {
  auto chain = entry_chain(a, node);
  // A node without a readable entry chain takes its name from its PROC reference instead.
  return chain.empty() ? IpaEsdName(a, ipa_getref(node, cgn::PROC)) : IpaEsdName(a, ipa_getref(chain[0].second, pe::ESD));
}

// The called name of a call record of the procedure `node`.
std::string callee_name(IPA_FILE_ANCHOR* a, const uint8_t* node, const uint8_t* edge) {
  std::string name = IpaEsdName(a, ipa_getref(edge, cge::DEST));
  if (ipa_get32(edge, cge::FLAGS) & CALLED_IS_INTERNAL) {
    // An internal callee is named under its host. When SOLVE calls its internal STEP, the prefix
    // is SOLVE itself; when another procedure contained in SOLVE calls STEP, the prefix is the
    // caller's host, SOLVE again. Both give "SOLVE$STEP", the form IpaPrimaryName builds, so the
    // lookup matches.
    std::string prefix = (ipa_get32(node, cgn::FLAGS) & IS_EMBEDDED_ROUTINE)
                             ? IpaEsdName(a, ipa_getref(node, cgn::HOST_PROC))
                             : first_entry_name(a, node);
    name = prefix + "$" + name;
  }
  return name;
}

// The node of a record (kept beside the loaded bytes, which stay as read).
std::map<const uint8_t*, int32_t> node_of_record, esd_of_record, edge_of_record;
}  // namespace

std::string IpaEsdName(IPA_FILE_ANCHOR* a, IpaRef r) {
  const uint8_t* e = rec(a, ESD_TABLE, r, ESD_SIZE);
  // A reference that fails the check gives an empty name.
  return e ? IpaNameAt(a, ipa_getref(e, esd::NAME)) : "";
}

std::string IpaPrimaryName(IPA_FILE_ANCHOR* a, const uint8_t* node) {
  std::string name = first_entry_name(a, node);
  // The host prefix keeps contained procedures of the same name in different hosts apart.
  if (ipa_get32(node, cgn::FLAGS) & IS_EMBEDDED_ROUTINE)
    name = IpaEsdName(a, ipa_getref(node, cgn::HOST_PROC)) + "$" + name;
  return name;
}

std::vector<std::string> IpaEntryNames(IPA_FILE_ANCHOR* a, const uint8_t* node) {
  std::vector<std::string> out = {IpaPrimaryName(a, node)};
  auto chain = entry_chain(a, node);
  // Position k in the result is the entry's ordinal. Alternates carry no host prefix, and the loop
  // starts at 1 because the primary name already stands at 0.
  for (size_t k = 1; k < chain.size(); ++k) out.push_back(IpaEsdName(a, ipa_getref(chain[k].second, pe::ESD)));
  return out;
}

std::vector<std::string> IpaCalledNames(IPA_FILE_ANCHOR* a, const uint8_t* node, int32_t* proc_parm_calls) {
  std::vector<std::string> out;
  for (const uint8_t* e : call_chain(a, node)) {
    uint32_t f = ipa_get32(e, cge::FLAGS);
    // A call through a dummy has no target name yet, so it is only counted, and only if the caller
    // passed a counter.
    if (f & CALLED_IS_PROC_PARM) {
      if (proc_parm_calls) ++*proc_parm_calls;
    } else {
      out.push_back(callee_name(a, node, e));
    }
    // A procedure passed as an actual argument is listed like a called one, since the receiver may
    // call it. Passed-on dummies and intrinsics are left out.
    if (f & ACTUAL_IS_PROC_ENTRY)
      for (const uint8_t* p : call_args(a, e)) {
        uint32_t af = ipa_get32(p, arg::FLAGS);
        if ((af & IS_PROC_ENTRY) && !(af & (IS_PARM | IS_INTRINSIC_ENTRY)))
          out.push_back(IpaEsdName(a, ipa_getref(p, arg::ESD)));
      }
  }
  return out;
}

std::vector<const uint8_t*> IpaNodeCallRecords(const CG_NODE_INFO& n) {
  if (!n.anchor || !n.record) return {};
  return call_chain(n.anchor, n.record);
}

std::vector<std::pair<uint32_t, int32_t>> IpaCallRecordActuals(IPA_FILE_ANCHOR* a, const uint8_t* edge) {
  std::vector<std::pair<uint32_t, int32_t>> out;
  for (const uint8_t* p : call_args(a, edge)) {
    uint32_t f = ipa_get32(p, arg::FLAGS);
    int32_t e = 0;
    if (f & HAS_ESD) {
      // A failed reference looks up null and ends as 0, like an ESD that add_esds did not take in.
      // The results are therefore useful only after the build has filled esd_of_record.
      auto it = esd_of_record.find(rec(a, ESD_TABLE, ipa_getref(p, arg::ESD), ESD_SIZE));
      e = it == esd_of_record.end() ? 0 : it->second;
    }
    out.push_back({f, e});
  }
  return out;
}

void IpaError(const char* text) { listing_printf("ipa error: %s\n", text); }
void IpaWarning(const char* message, const char* text) { listing_printf("ipa warning: %s -- %s\n", message, text); }

namespace {
std::vector<std::string> missing_names;
}

const std::vector<std::string>& CallGraphMissingNames() { return missing_names; }

// Returns -1 without a main procedure, 0 when called procedures are missing and 1 on success.
// CallGraphBuild goes on only with 1.
int CallGraphCollect() {
  missing_names.clear();
  delete col;
  col = new Collect;
  // The graph and the maps are emptied together, because the maps hold indexes into the graph.
  ipa.cg = CallGraph{};
  node_of_record.clear();
  esd_of_record.clear();
  edge_of_record.clear();
  int32_t number = 0, main = 0;
  for (IPA_FILE_ANCHOR* a : ipa.anchors) {
    if (!a) continue;
    IpaForRecords(a, CG_NODE_TABLE, [&](IpaRef, uint8_t* r) {
      ++number;
      // A slot is added for each record, duplicates included, so that `number` stays the index of
      // the slot just added.
      col->node_and_anchor.push_back({nullptr, nullptr});
      uint32_t flags = ipa_get32(r, cgn::FLAGS);
      std::string name = IpaPrimaryName(a, r);
      // The first definition of a name wins. A later one is reported, and its slot keeps the null
      // pair.
      if (col->names.count(name) && col->names[name].ordinal >= 0) {
        IpaWarning("A duplicate entry name was found: ", name.c_str());
        printf("ipa warning: A duplicate entry name was found:  -- %s\n", name.c_str());
      } else {
        col->names[name] = NameEntry{0, number};
        col->node_and_anchor[(size_t)number] = {r, a};
        // The first main procedure found becomes the root of the search; a later one is treated as
        // an ordinary procedure.
        if ((flags & IS_MAIN_PROCEDURE) && main == 0) main = number;
        if (flags & IS_BLOCK_DATA) {
          // Nothing calls a BLOCK DATA unit, so it is marked reached here and joins the list after
          // the search.
          ipa_or32(r, cgn::FLAGS, IS_REACHED);
          col->block_data.push_back(number);
        }
        if (flags & IS_EMBEDDED_ROUTINE) col->contained.push_back(number);
      }
      auto chain = entry_chain(a, r);
      // Entry 0 is the primary name, registered above.
      for (size_t k = 1; k < chain.size(); ++k) {
        std::string alt = IpaEsdName(a, ipa_getref(chain[k].second, pe::ESD));
        if (col->names.count(alt)) {
          IpaWarning("A duplicate entry name was found: ", alt.c_str());
          printf("ipa warning: A duplicate entry name was found:  -- %s\n", alt.c_str());
        } else {
          col->names[alt] = NameEntry{(int32_t)k, number};
        }
      }
    });
  }
  if (main == 0) {
    IpaError("The main procedure is missing.");
    printf("The main procedure is missing.\n");
    return -1;
  }
  ipa.cg.main = main;
  std::vector<char> seen((size_t)number + 1, 0);
  std::vector<std::string> missing;  // newest last
  col->reached.push_back(main);
  seen[(size_t)main] = 1;
  // The list grows while it is walked, hence the index instead of an iterator. `seen` lets a
  // procedure in once, so recursion ends: with A calling B and B calling A, the list stays A, B.
  for (size_t i = 0; i < col->reached.size(); ++i) {
    auto [r, a] = col->node_and_anchor[(size_t)col->reached[i]];
    ipa_or32(r, cgn::FLAGS, IS_REACHED);
    col->edge_total += (int32_t)ipa_get32(r, cgn::CALL_CNT);
    // The mark is written into the loaded call record itself, not into a copy.
    for (const uint8_t* e : call_chain(a, r)) ipa_or32(const_cast<uint8_t*>(e), cge::FLAGS, EDGE_OF_REACHED);
    for (const std::string& name : IpaCalledNames(a, r, &col->proc_parm_calls)) {
      auto it = col->names.find(name);
      if (it == col->names.end()) {
        // Entering the missing name with -1 makes later calls to it find an entry, so it is
        // reported once.
        col->names[name] = NameEntry{-1, -1};
        missing.push_back(name);
      } else if (it->second.ordinal >= 0) {
        int32_t k = it->second.node;
        uint8_t* kr = col->node_and_anchor[(size_t)k].first;
        // A call that names a BLOCK DATA unit is not followed.
        if (!(ipa_get32(kr, cgn::FLAGS) & IS_BLOCK_DATA) && !seen[(size_t)k]) {
          col->reached.push_back(k);
          seen[(size_t)k] = 1;
        }
      }
    }
  }
  if (!missing.empty()) {
    IpaError("The following procedure(s) are missing:");
    printf("The following procedure(s) are missing:\n");
    // Newest first; missing_names gets the same order as the printed list.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      IpaError(it->c_str());
      printf("   %s", it->c_str());
      missing_names.push_back(*it);
    }
    printf("\n");
    // Contained procedures and BLOCK DATA units are not added on this path, since the result 0
    // makes CallGraphBuild drop the collection.
    return 0;
  }
  // Contained procedures of reached hosts that nobody calls.
  for (int32_t c : col->contained) {
    auto [r, a] = col->node_and_anchor[(size_t)c];
    if (ipa_get32(r, cgn::FLAGS) & IS_REACHED) continue;
    std::string host = IpaEsdName(a, ipa_getref(r, cgn::HOST_PROC));
    auto it = col->names.find(host);
    if (it == col->names.end() || it->second.node <= 0) continue;
    if (ipa_get32(col->node_and_anchor[(size_t)it->second.node].first, cgn::FLAGS) & IS_REACHED &&
        !seen[(size_t)c]) {
      // The record is deliberately left without IS_REACHED. add_hosts knows by this that the
      // procedure needs an artificial edge, add_calls skips its calls, and add_esds takes none of
      // its ESDs.
      col->reached.push_back(c);
      seen[(size_t)c] = 1;
    }
  }
  // They go last, so their node numbers follow those of the procedures.
  for (int32_t b : col->block_data) col->reached.push_back(b);
  return 1;
}

// Goes from the name to the collection number and from the record's address to the graph node. It
// therefore gives 0 until add_nodes has run, for an unknown or missing name, and for a procedure
// that was not reached.
int32_t LookupProcedure(const char* name, int32_t* ordinal) {
  if (!col) return 0;
  auto it = col->names.find(name);
  if (it == col->names.end() || it->second.node <= 0) return 0;
  if (ordinal) *ordinal = it->second.ordinal;
  auto r = node_of_record.find(col->node_and_anchor[(size_t)it->second.node].first);
  return r == node_of_record.end() ? 0 : r->second;
}

namespace {
int32_t add_edge(int32_t src, int32_t dst, uint32_t flags, uint8_t* record, IPA_FILE_ANCHOR* a) {
  CallGraph& g = ipa.cg;
  CG_EDGE_INFO e;
  e.edge = (int32_t)g.edges.size();
  e.flags = flags;
  e.record = record;
  e.anchor = a;
  e.source = src;
  e.dest = dst;
  g.edges.push_back(std::move(e));
  // New edges go to the front, so both lists run newest first. number_formals walks `in` backwards
  // to get the order of creation.
  g.nodes[(size_t)src].out.insert(g.nodes[(size_t)src].out.begin(), g.edges.back().edge);
  g.nodes[(size_t)dst].in.insert(g.nodes[(size_t)dst].in.begin(), g.edges.back().edge);
  return g.edges.back().edge;
}

// An edge of a call record from graph node src to the procedure `callee`
// at entry ordinal `ordinal`, with its actual arguments.
int32_t add_call_edge(int32_t src, int32_t callee, int32_t ordinal, uint8_t* record) {
  // References to nodes stay good here because no nodes are added after add_nodes.
  CallGraph& g = ipa.cg;
  CG_NODE_INFO& s = g.nodes[(size_t)src];
  CG_NODE_INFO& k = g.nodes[(size_t)callee];
  int32_t e = add_edge(src, callee, ipa_get32(record, cge::FLAGS), record, s.anchor);
  // Taken only after add_edge, whose push_back may move the whole edge array.
  CG_EDGE_INFO& ed = g.edges[(size_t)e];
  // Entries of a procedure lie side by side: with first_entry 7, ordinal 2 is entry 9. add_entries
  // must have run before.
  ed.entry = k.first_entry + ordinal;
  if (ordinal != 0) ed.flags |= CALLS_ALTERNATE_ENTRY;
  ed.tx_list.push_back(ipa_get32(record, cge::C_TX));
  ed.c_st = ipa_get32(record, cge::C_ST);
  ed.c_tx = ipa_get32(record, cge::C_TX);
  auto args = call_args(s.anchor, record);
  ed.arg_cnt = (int32_t)args.size();
  for (const uint8_t* p : args) {
    CG_ARG a;
    a.index = (int32_t)g.args.size();
    a.flags = ipa_get32(p, arg::FLAGS);
    a.record = const_cast<uint8_t*>(p);
    a.anchor = s.anchor;
    if (a.flags & HAS_ESD) {
      auto it = esd_of_record.find(rec(s.anchor, ESD_TABLE, ipa_getref(p, arg::ESD), ESD_SIZE));
      a.arg_esd = it == esd_of_record.end() ? 0 : it->second;
    }
    // The arguments of one edge are appended in a row, so argument p is g.args[first_arg + p].
    // This holds only while nothing else adds arguments inside the loop.
    if (ed.first_arg == 0) ed.first_arg = a.index;
    g.args.push_back(a);
  }
  return e;
}

int32_t esd_index(IPA_FILE_ANCHOR* a, IpaRef r) {
  // Gives 0 for a reference that fails the check and for an ESD of a procedure that was not
  // reached.
  auto it = esd_of_record.find(rec(a, ESD_TABLE, r, ESD_SIZE));
  return it == esd_of_record.end() ? 0 : it->second;
}

// Serves four lists that differ only in where the node keeps the count and the first item. The
// items come back undecoded: number_formals reads two of the lists as ESD references and two as
// plain words.
std::vector<IpaRef> modref_items(IPA_FILE_ANCHOR* a, const uint8_t* node, uint32_t count_at, uint32_t first_at) {
  std::vector<IpaRef> out;
  uint32_t n = ipa_get32(node, count_at);
  IpaRef r = ipa_getref(node, first_at);
  IPA_TABLE_ANCHOR* t = IpaTable(a, MOD_REF_TABLE);
  for (uint32_t i = 0; i < n && !r.none(); ++i) {
    const uint8_t* m = IpaRecordChecked(t, r, MOD_REF_SIZE);
    if (!m) break;
    out.push_back(IpaRef::of(ipa_get32(m, mr::ITEM)));
    r = ipa_getref(m, mr::NEXT);
    // Stops a damaged chain that loops while its count is huge.
    if (out.size() > 1000000) break;
  }
  return out;
}

bool in_list(char** list, int32_t count, const std::string& name) {
  // A null list matches nothing, and names are compared exactly, including case.
  for (int32_t i = 0; list && i < count && list[i]; ++i)
    if (name == list[i]) return true;
  return false;
}

// Nodes: the procedures the collection reached.
void add_nodes(CallGraph& g) {
  // Nodes are numbered in the order of `reached`, so the main program comes first and the BLOCK
  // DATA units last.
  for (int32_t number : col->reached) {
    auto [r, a] = col->node_and_anchor[(size_t)number];
    CG_NODE_INFO n;
    n.node = (int32_t)g.nodes.size();
    // A copy of the record's flags. Marks added later, such as IS_RECURSIVE_NODE, go into the copy
    // alone.
    n.flags = ipa_get32(r, cgn::FLAGS);
    n.record = r;
    n.anchor = a;
    n.name = IpaPrimaryName(a, r);
    // From here on LookupProcedure can find this node.
    node_of_record[r] = n.node;
    g.nodes.push_back(std::move(n));
    if (number == col->reached[0]) g.main = g.nodes.back().node;
    if (g.nodes.back().flags & IS_BLOCK_DATA) g.block_data.push_back(g.nodes.back().node);
  }
}

// ESDs of reached procedures.
void add_esds(CallGraph& g) {
  for (IPA_FILE_ANCHOR* a : ipa.anchors) {
    if (!a) continue;
    IpaForRecords(a, ESD_TABLE, [&](IpaRef, uint8_t* e) {
      const uint8_t* proc = rec(a, CG_NODE_TABLE, ipa_getref(e, esd::PROC), CG_NODE_SIZE);
      // The test is on the record's own mark, so a contained procedure that nobody calls has a
      // node but no ESDs, and its references resolve to 0.
      if (!proc || !(ipa_get32(proc, cgn::FLAGS) & IS_REACHED)) return;
      auto it = node_of_record.find(proc);
      if (it == node_of_record.end()) return;
      CG_ESD s;
      s.index = (int32_t)g.esds.size();
      s.flags = ipa_get32(e, esd::FLAGS);
      s.record = e;
      s.anchor = a;
      s.proc = it->second;
      s.name = IpaNameAt(a, ipa_getref(e, esd::NAME));
      esd_of_record[e] = s.index;
      g.esds.push_back(std::move(s));
    });
  }
  // A base can stand later in the table than the ESD that refers to it, so bases are resolved once
  // all ESDs have an index.
  for (CG_ESD& s : g.esds)
    if (s.index) s.base = esd_index(s.anchor, ipa_getref(s.record, esd::BASE));
}

// ESD_XREF, by node in index order.
void build_esd_xref(CallGraph& g) {
  // Count, then place: the ESDs are counted by node, the counts become start positions, and the
  // pairs are filled in. Counts 0, 2, 3 for nodes 0 to 2 give starts 1, 1, 3 and a list of size 6
  // whose slot 0 stays unused.
  g.esd_xref_hdr.assign(g.nodes.size(), XrefRange{});
  for (CG_ESD& s : g.esds)
    if (s.index) g.esd_xref_hdr[(size_t)s.proc].count++;
  int32_t start = 1;
  for (XrefRange& h : g.esd_xref_hdr) {
    h.start = start;
    start += h.count;
  }
  g.esd_xref.resize((size_t)start);
  {
    // How many pairs each node has placed so far; ESDs of one node keep their index order.
    std::vector<int32_t> fill(g.nodes.size(), 0);
    for (CG_ESD& s : g.esds)
      if (s.index)
        g.esd_xref[(size_t)(g.esd_xref_hdr[(size_t)s.proc].start + fill[(size_t)s.proc]++)] = {
            ipa_get32(s.record, esd::IX), s.index};
  }
}

// Globals: one per COMMON block name.
void add_globals(CallGraph& g) {
  g.dict_xref_hdr.assign(g.nodes.size(), XrefRange{});
  for (CG_ESD& s : g.esds) {
    if (!s.index || !(s.flags & (ESD_COMMON_NAME | ESD_VAR_IN_COMMON))) continue;
    // A COMMON name stands for itself, and a variable in COMMON takes the name of its base.
    // Without a base the name is empty and the ESD gets no global.
    std::string common = (s.flags & ESD_COMMON_NAME) ? s.name : (s.base ? g.esds[(size_t)s.base].name : "");
    if (common.empty()) continue;
    // The search skips the placeholder at index 0, so a match gives a global number of 1 or more.
    auto it = std::find(g.globals.begin() + 1, g.globals.end(), common);
    if (it == g.globals.end()) {
      g.globals.push_back(common);
      s.global = (int32_t)g.globals.size() - 1;
    } else {
      s.global = (int32_t)(it - g.globals.begin());
    }
  }
  // Only the COMMON names are counted, not the variables inside the blocks. The fill below repeats
  // this condition exactly; if the two differed, the pairs would spill into the next node's range.
  for (CG_ESD& s : g.esds)
    if (s.index && (s.flags & ESD_COMMON_NAME) && s.global) g.dict_xref_hdr[(size_t)s.proc].count++;
  int32_t start = 1;
  for (XrefRange& h : g.dict_xref_hdr) {
    h.start = start;
    start += h.count;
  }
  g.dict_xref.resize((size_t)start);
  {
    // These pairs hold the global first and the dictionary index second, while esd_xref has the
    // dictionary index first.
    std::vector<int32_t> fill(g.nodes.size(), 0);
    for (CG_ESD& s : g.esds)
      if (s.index && (s.flags & ESD_COMMON_NAME) && s.global)
        g.dict_xref[(size_t)(g.dict_xref_hdr[(size_t)s.proc].start + fill[(size_t)s.proc]++)] = {
            s.global, ipa_get32(s.record, esd::IX)};
  }
}

// Hosts of contained procedures, with an artificial edge to those
// that nobody calls.
void add_hosts(CallGraph& g) {
  for (size_t i = 1; i < g.nodes.size(); ++i) {
    CG_NODE_INFO& n = g.nodes[i];
    if (!(n.flags & IS_EMBEDDED_ROUTINE)) continue;
    int32_t ord = 0;
    n.host = LookupProcedure(IpaEsdName(n.anchor, ipa_getref(n.record, cgn::HOST_PROC)).c_str(), &ord);
    // The edge gives order_nodes a way from the host to a procedure without callers. It has no
    // call record, so loops over arguments test `record` before they use an edge.
    if (n.host && !(ipa_get32(n.record, cgn::FLAGS) & IS_REACHED))
      add_edge(n.host, n.node, IS_PARENT_EDGE, nullptr, g.nodes[(size_t)n.host].anchor);
  }
}

// Entries.
void add_entries(CallGraph& g) {
  for (size_t i = 1; i < g.nodes.size(); ++i) {
    CG_NODE_INFO& n = g.nodes[i];
    auto chain = entry_chain(n.anchor, n.record);
    // Taken from the chain that was really read, so first_entry to first_entry + entry_cnt - 1 are
    // valid entries.
    n.entry_cnt = (int32_t)chain.size();
    for (auto& [ref, p] : chain) {
      PROC_ENTRY e;
      e.index = (int32_t)g.entries.size();
      e.record = const_cast<uint8_t*>(p);
      e.anchor = n.anchor;
      e.esd = esd_index(n.anchor, ipa_getref(p, pe::ESD));
      uint32_t parms = ipa_get32(p, pe::PARM_CNT);
      // Stops at the record's size even if the count says more: the third parameter, k = 2, is
      // read only when SIZE reaches PARMS + 12. A parameter without an ESD is stored as 0, so the
      // later ones keep their positions.
      for (uint32_t k = 0; k < parms && pe::PARMS + 4 * k + 4 <= ipa_get32(p, pe::SIZE); ++k)
        e.formals.push_back(esd_index(n.anchor, ipa_getref(p, pe::PARMS + 4 * k)));
      if (n.first_entry == 0) n.first_entry = e.index;
      g.entries.push_back(std::move(e));
    }
  }
}

// Edges of the calls.
void add_calls(CallGraph& g) {
  for (size_t i = 1; i < g.nodes.size(); ++i) {
    CG_NODE_INFO& n = g.nodes[i];
    if (!(ipa_get32(n.record, cgn::FLAGS) & IS_REACHED)) continue;  // its calls were not looked at
    for (const uint8_t* e : call_chain(n.anchor, n.record)) {
      // The target of such a call is not known yet; add_dummy_procedure_calls makes its edges.
      if (ipa_get32(e, cge::FLAGS) & CALLED_IS_PROC_PARM) continue;
      int32_t ord = 0;
      int32_t k = LookupProcedure(callee_name(n.anchor, n.record, e).c_str(), &ord);
      // A name that is not in the graph and a BLOCK DATA unit get no edge.
      if (!k || (g.nodes[(size_t)k].flags & IS_BLOCK_DATA)) continue;
      add_call_edge((int32_t)i, k, ord, const_cast<uint8_t*>(e));
    }
  }
}

// Calls through dummy procedures: a procedure passed as an actual
// argument gets an edge from every procedure that calls its dummy.
void add_dummy_procedure_calls(CallGraph& g) {
  // Spreads bindings through a work list. Say MAIN calls INTEG(F) and INTEG's dummy is G: the item
  // (that edge, position 0, F) binds G to F, each call of G inside INTEG gets an edge from INTEG
  // to F, and where INTEG passes G on, a new item follows it into the next procedure.
  if (col->proc_parm_calls > 0) {
    // An item says that argument `pos` of `edge` carries entry `entry` of procedure `proc`.
    struct Item {
      int32_t edge, pos, proc, entry;
    };
    struct Bound {
      int32_t proc, entry, formal;
    };
    std::vector<Item> work;
    std::vector<Bound> bound;
    for (size_t e = 1; e < g.edges.size(); ++e) {
      CG_EDGE_INFO& ed = g.edges[e];
      for (int32_t p = 0; ed.record && p < ed.arg_cnt; ++p) {
        CG_ARG& a = g.args[(size_t)(ed.first_arg + p)];
        // Only real procedures start the work. A dummy passed on is picked up below, once
        // something is bound to it.
        if (!(a.flags & IS_PROC_ENTRY) || (a.flags & (IS_PARM | IS_INTRINSIC_ENTRY))) continue;
        int32_t ord = 0;
        int32_t k = LookupProcedure(IpaEsdName(a.anchor, ipa_getref(a.record, arg::ESD)).c_str(), &ord);
        if (k) work.push_back({(int32_t)e, p, k, g.nodes[(size_t)k].first_entry + ord});
      }
    }
    size_t guard = 0;
    while (!work.empty() && ++guard < 100000) {
      Item it = work.back();
      work.pop_back();
      CG_EDGE_INFO& ed = g.edges[(size_t)it.edge];
      PROC_ENTRY& called = g.entries[(size_t)ed.entry];
      // An actual argument beyond the entry's formals has nothing to bind to.
      if ((size_t)it.pos >= called.formals.size()) continue;
      int32_t f = called.formals[(size_t)it.pos];
      if (!f) continue;
      bool known = std::any_of(bound.begin(), bound.end(), [&](const Bound& b) {
        return b.proc == it.proc && b.entry == it.entry && b.formal == f;
      });
      // Each binding is followed once. Without this a recursive procedure that passes its dummy to
      // itself would refill the list until the guard stopped it.
      if (known) continue;
      bound.push_back({it.proc, it.entry, f});
      // Copied out now, because add_call_edge below can move the edge array and leave `ed`
      // pointing at old storage.
      int32_t callee = ed.dest;
      std::vector<int32_t> outs = g.nodes[(size_t)callee].out;
      // Finds the calls in which the callee hands the same dummy on as an argument.
      for (int32_t oe : outs) {
        CG_EDGE_INFO& o = g.edges[(size_t)oe];
        for (int32_t p = 0; o.record && p < o.arg_cnt; ++p)
          if (g.args[(size_t)(o.first_arg + p)].arg_esd == f) work.push_back({oe, p, it.proc, it.entry});
      }
      CG_NODE_INFO& cn = g.nodes[(size_t)callee];
      for (const uint8_t* e : call_chain(cn.anchor, cn.record)) {
        if (!(ipa_get32(e, cge::FLAGS) & CALLED_IS_PROC_PARM)) continue;
        // The call record names the dummy it goes through, and it is matched with the bound formal
        // by name.
        if (IpaEsdName(cn.anchor, ipa_getref(e, cge::DEST)) != g.esds[(size_t)f].name) continue;
        // add_call_edge wants an ordinal, so the first entry is taken off again: entry 9 with
        // first entry 7 gives 2.
        int32_t ne = add_call_edge(callee, it.proc, it.entry - g.nodes[(size_t)it.proc].first_entry,
                                   const_cast<uint8_t*>(e));
        CG_EDGE_INFO& n2 = g.edges[(size_t)ne];
        // The new edge may itself pass dummies that were bound before it existed, and those
        // bindings have already been followed. They are queued again for this edge, or they would
        // not reach the new callee.
        for (int32_t p = 0; p < n2.arg_cnt; ++p) {
          CG_ARG& a = g.args[(size_t)(n2.first_arg + p)];
          if ((a.flags & IS_PROC_ENTRY) && (a.flags & IS_PARM))
            for (const Bound& b : bound)
              if (b.formal == a.arg_esd) work.push_back({ne, p, b.proc, b.entry});
        }
      }
    }
  }
}

// Order: a depth-first search from the main program finds the back
// edges; the rest is ordered callers before callees.
void order_nodes(CallGraph& g) {
  size_t count = g.nodes.size();
  std::vector<char> state(count, 0);  // 1 on the path, 2 finished
  int32_t seen_cnt = 0;
  std::function<void(int32_t)> dfs = [&](int32_t v) {
    state[(size_t)v] = 1;
    ++seen_cnt;
    for (int32_t e : g.nodes[(size_t)v].out) {
      int32_t d = g.edges[(size_t)e].dest;
      // An edge to a node still on the path closes a cycle, a procedure that calls itself
      // included. An edge to a finished node does not, so it stays an ordinary edge.
      if (state[(size_t)d] == 0) {
        dfs(d);
      } else if (state[(size_t)d] == 1) {
        g.edges[(size_t)e].flags |= IS_BACK_EDGE;
        g.nodes[(size_t)d].flags |= IS_RECURSIVE_NODE;
        g.has_recursion = 1;
      }
    }
    state[(size_t)v] = 2;
  };
  // What this search does not see keeps state 0 and stays out of the order.
  dfs(g.main);
  std::vector<int32_t> indeg(count, 0);
  for (size_t e = 1; e < g.edges.size(); ++e) {
    CG_EDGE_INFO& ed = g.edges[e];
    // Parallel calls count one by one and are taken off one by one below, so the number still ends
    // at 0.
    if (state[(size_t)ed.source] && state[(size_t)ed.dest] && !(ed.flags & IS_BACK_EDGE)) indeg[(size_t)ed.dest]++;
  }
  std::vector<int32_t> stack;
  // This finds the main program: other nodes seen were entered over an edge that is not a back
  // edge, and edges that lead back to main are back edges.
  for (int32_t v = 1; v < (int32_t)count; ++v)
    if (state[(size_t)v] && indeg[(size_t)v] == 0) stack.push_back(v);
  CG_NODE_INFO* prev = nullptr;
  g.first = nullptr;
  // A node is placed when its last caller has been placed. If A calls B and C, and B calls C, then
  // C starts at 2 and waits for both: A, B, C. Leaving the back edges out is what lets the nodes
  // of a cycle reach 0.
  for (int32_t i = 0; i < seen_cnt && !stack.empty(); ++i) {
    int32_t v = stack.back();
    stack.pop_back();
    // The order is linked by pointers into g.nodes, so no node may be added from here on.
    CG_NODE_INFO* n = &g.nodes[(size_t)v];
    n->prev = prev;
    n->next = nullptr;
    if (prev)
      prev->next = n;
    else
      g.first = n;
    prev = n;
    for (int32_t e : n->out) {
      CG_EDGE_INFO& ed = g.edges[(size_t)e];
      if (ed.flags & IS_BACK_EDGE) continue;
      if (state[(size_t)ed.dest] && --indeg[(size_t)ed.dest] == 0) stack.push_back(ed.dest);
    }
  }
  g.last = prev;
}

// Contained procedures follow their hosts.
void place_contained(CallGraph& g) {
  size_t count = g.nodes.size();
  bool any_contained = false;
  for (size_t i = 1; i < count; ++i) any_contained |= (g.nodes[i].flags & IS_EMBEDDED_ROUTINE) != 0;
  if (any_contained) {
    auto unlink = [&](CG_NODE_INFO* n) {
      if (n->prev) n->prev->next = n->next; else g.first = n->next;
      if (n->next) n->next->prev = n->prev; else g.last = n->prev;
      n->prev = n->next = nullptr;
    };
    auto insert_before = [&](CG_NODE_INFO* n, CG_NODE_INFO* at) {  // at null: at the end
      if (!at) {
        n->prev = g.last;
        if (g.last) g.last->next = n; else g.first = n;
        g.last = n;
        return;
      }
      n->prev = at->prev;
      n->next = at;
      if (at->prev) at->prev->next = n; else g.first = n;
      at->prev = n;
    };
    // Gathered before any move, since relinking a node during the walk would send the walk
    // elsewhere in the list.
    std::vector<CG_NODE_INFO*> contained;
    for (CG_NODE_INFO* n = g.first; n; n = n->next)
      if ((n->flags & IS_EMBEDDED_ROUTINE) && n->host) contained.push_back(n);
    for (CG_NODE_INFO* n : contained) {
      CG_NODE_INFO* host = &g.nodes[(size_t)n->host];
      bool placed = false;
      for (CG_NODE_INFO* p = g.first; p; p = p->next) placed |= p == host;
      if (!placed) continue;  // the host is not in the order
      // Looks along the run of contained procedures right after the host; a node already in that
      // run keeps its place.
      CG_NODE_INFO* at = host->next;
      while (at && (at->flags & IS_EMBEDDED_ROUTINE) && at != n) at = at->next;
      if (at == n) continue;
      unlink(n);
      at = host->next;
      while (at && (at->flags & IS_EMBEDDED_ROUTINE)) at = at->next;
      // Goes to the end of the run, which keeps the earlier order among siblings. With c1 and c2
      // contained in H, the order H, X, c1, c2 becomes H, c1, X, c2 and then H, c1, c2, X.
      insert_before(n, at);
    }
  }
}

// BLOCK DATA units end the order.
void place_block_data(CallGraph& g) {
  for (int32_t b : g.block_data) {
    CG_NODE_INFO* n = &g.nodes[(size_t)b];
    // A linked node is the first one or has a neighbour, so these tests keep a unit from being
    // linked twice.
    if (n == g.first || n->prev || n->next) continue;  // already placed
    n->prev = g.last;
    n->next = nullptr;
    if (g.last) g.last->next = n; else g.first = n;
    g.last = n;
  }
}

// Formals, in the walk order.
void number_formals(CallGraph& g) {
  int32_t formals = 0;
  IPA_LINK_PARAMS* o = ipa.options;
  for (CG_NODE_INFO* n = g.first; n; n = n->next) {
    // The IMOD and IREF items become ESD indexes, 0 for those not in the graph; the SMOD and SREF
    // items are kept as raw words.
    for (IpaRef r : modref_items(n->anchor, n->record, cgn::IMOD_CNT, cgn::IMOD))
      n->imod_esds.push_back(esd_index(n->anchor, r));
    for (IpaRef r : modref_items(n->anchor, n->record, cgn::IREF_CNT, cgn::IREF))
      n->iref_esds.push_back(esd_index(n->anchor, r));
    for (IpaRef r : modref_items(n->anchor, n->record, cgn::SMOD_CNT, cgn::SMOD)) n->smod_dicts.push_back(r.word());
    for (IpaRef r : modref_items(n->anchor, n->record, cgn::SREF_CNT, cgn::SREF)) n->sref_dicts.push_back(r.word());
    if (n->first_entry) {
      PROC_ENTRY& fe = g.entries[(size_t)n->first_entry];
      n->name_esd = fe.esd;
      n->entry_stmt = ipa_get32(fe.record, pe::STMT);
    }
    int32_t ui = 0;
    // The lists give names without a host, so "SOLVE$STEP" is looked up as "STEP" and one listed
    // name matches that procedure in every host.
    std::string plain = n->name.substr(n->name.find('$') == std::string::npos ? 0 : n->name.find('$') + 1);
    if (o && in_list(o->yes_userinline, o->yes_userinline_count, plain)) ui = 1;
    // Tested last, so a name on both lists ends as -1. The mark, 1, -1 or 0 for neither, is
    // written into the loaded record.
    if (o && in_list(o->no_userinline, o->no_userinline_count, plain)) ui = -1;
    ipa_put32(n->record, cgn::UI, (uint32_t)ui);
    for (int32_t k = 0; k < n->entry_cnt; ++k) {
      int32_t entry = n->first_entry + k;
      PROC_ENTRY& pe_ = g.entries[(size_t)entry];
      // Backwards through the newest-first list, so calls are taken in the order their edges were
      // made.
      for (auto it = n->in.rbegin(); it != n->in.rend(); ++it) {
        CG_EDGE_INFO& ed = g.edges[(size_t)*it];
        if (ed.entry != entry) continue;
        // Pairs actuals with formals by position and ignores the surplus on either side.
        int32_t m = std::min<int32_t>((int32_t)pe_.formals.size(), ed.arg_cnt);
        for (int32_t p = 0; p < m; ++p) {
          int32_t f = pe_.formals[(size_t)p];
          if (!f) continue;
          CG_ESD& fe = g.esds[(size_t)f];
          // A formal is numbered when the first argument for it turns up, so one that no call
          // supplies is not counted. A formal shared by several entries gets one number.
          if (std::find(n->parm_esds.begin(), n->parm_esds.end(), f) == n->parm_esds.end()) {
            fe.parm_no = (int32_t)n->parm_esds.size();
            n->parm_esds.push_back(f);
          }
          CG_ARG& a = g.args[(size_t)(ed.first_arg + p)];
          a.parm_esd = f;
          // Puts the argument at the head of the formal's chain. After arguments 4 and 9, arg_list
          // is 9 and the parm_chain of 9 is 4.
          a.parm_chain = fe.arg_list;
          fe.arg_list = a.index;
        }
      }
    }
    n->parm_cnt = (int32_t)n->parm_esds.size();
    // Gives each node its own range of formal numbers: nodes with 3 and 2 formals get fp_ix 0 and
    // 3, and formal_cnt becomes 5.
    n->fp_ix = n->fp_ix2 = formals;
    formals += n->parm_cnt;
  }
  g.formal_cnt = formals;
}
}  // namespace

void CallGraphBuild(int build) {
  // Any value but 1 drops the collection and builds nothing.
  if (build != 1 || !col) {
    delete col;
    col = nullptr;
    return;
  }
  CallGraph& g = ipa.cg;
  // The order of these steps matters. Nodes must exist before names can be looked up, ESDs before
  // entries and arguments refer to them, and entries before a call edge can name one. Dummy calls
  // extend the finished call edges, and the walk order needs the complete set, which
  // number_formals then follows.
  add_nodes(g);
  add_esds(g);
  build_esd_xref(g);
  add_globals(g);
  add_hosts(g);
  add_entries(g);
  add_calls(g);
  add_dummy_procedure_calls(g);
  order_nodes(g);
  place_contained(g);
  place_block_data(g);
  number_formals(g);
  delete col;
  col = nullptr;
}

void CallGraphFree() {
  // The edges own these tables, so they are deleted before the assignment below drops the edges.
  for (CG_EDGE_INFO& e : ipa.cg.edges) delete e.DiTransTable;
  ipa.cg = CallGraph{};
  // The keys are addresses of loaded records and mean nothing for files loaded later.
  node_of_record.clear();
  esd_of_record.clear();
  edge_of_record.clear();
  delete col;
  col = nullptr;
}

void CallGraphDump(const char* path) {
  FILE* f = fopen(path, "w");
  if (!f) {
    IpaError("cannot write the call graph dump");
    return;
  }
  CallGraph& g = ipa.cg;
  fprintf(f, "***  call graph nodes\n\n");
  fprintf(f, " idx  flags       name        host  #entry  1st-entry  #parm  #call  fp_ix\n");
  fprintf(f, "--------------------------------------------------------------------------\n");
  for (CG_NODE_INFO* n = g.first; n; n = n->next)
    fprintf(f, "%4d  0x%8.8x  %-10s  %4d  %4d    %4d       %4d   %4d   %4d\n", n->node, n->flags, n->name.c_str(),
            (n->flags & IS_EMBEDDED_ROUTINE) ? n->host : 0, (int32_t)ipa_get32(n->record, cgn::ENTRY_CNT),
            (int32_t)ipa_get32(n->record, cgn::CALL_CNT), n->first_entry, n->parm_cnt, n->fp_ix);
  fprintf(f, "\n\n***  procedure entry points\n\n");
  fprintf(f, " idx  name        #parm  entry_stmt\n");
  fprintf(f, "-----------------------------------\n");
  for (size_t i = 1; i < g.entries.size(); ++i) {
    PROC_ENTRY& e = g.entries[i];
    // Entry index 0 does not occur here; an entry whose ESD is 0 prints an empty name.
    fprintf(f, "%4d  %-10s  %4d   %4d\n", e.index, e.esd ? g.esds[(size_t)e.esd].name.c_str() : "",
            (int32_t)ipa_get32(e.record, pe::PARM_CNT), (int32_t)ipa_get32(e.record, pe::STMT));
  }
  fprintf(f, "\n\n***  call graph edges\n\n");
  fprintf(f, " idx  flags       source  dest  entry#  #arg  1st-arg\n");
  fprintf(f, "-----------------------------------------------------\n");
  for (size_t i = 1; i < g.edges.size(); ++i) {
    CG_EDGE_INFO& e = g.edges[i];
    // A parent edge comes from no call, so it has no entry or arguments to show.
    if (e.flags & IS_PARENT_EDGE)
      fprintf(f, "%4d  0x%8.8x  %4d    %4d     (artificial IS_PARENT_EDGE)\n", e.edge, e.flags, e.source, e.dest);
    else
      fprintf(f, "%4d  0x%8.8x  %4d    %4d  %4d    %4d  %4d\n", e.edge, e.flags, e.source, e.dest,
              e.entry - g.nodes[(size_t)e.dest].first_entry, e.arg_cnt, e.first_arg);
  }
  fprintf(f, "\n\n***  actual arguments\n\n");
  fprintf(f, " idx  flags       arg_esd  parm_chain  parm_esd  constant\n");
  fprintf(f, "---------------------------------------------------------\n");
  for (size_t i = 1; i < g.args.size(); ++i) {
    CG_ARG& a = g.args[i];
    fprintf(f, "%4d  0x%8.8x  %4d     %4d        %4d       %d\n", a.index, a.flags,
            (a.flags & HAS_ESD) ? a.arg_esd : 0, a.parm_chain, a.parm_esd, (int32_t)ipa_get32(a.record, arg::CONST));
  }
  fprintf(f, "\n\n***  ESD's\n\n");
  fprintf(f, " idx  name        flags       proc  dict  base  global  parm#  arg_list  type  size  offset\n");
  fprintf(f, "-------------------------------------------------------------------------------------------\n");
  for (size_t i = 1; i < g.esds.size(); ++i) {
    CG_ESD& s = g.esds[i];
    // A column that does not apply to an ESD prints as 0, or as -1 for the parameter number, where
    // 0 is a valid value.
    fprintf(f, "%4d  %-10s  0x%8.8x  %4d  %4d  %4d  %4d    %4d   %4d      %4d  %4d  %d\n", s.index, s.name.c_str(),
            s.flags, s.proc, (int32_t)ipa_get32(s.record, esd::IX), (s.flags & ESD_VAR_IN_COMMON) ? s.base : 0,
            (s.flags & (ESD_COMMON_NAME | ESD_VAR_IN_COMMON)) ? s.global : 0, (s.flags & ESD_PARM) ? s.parm_no : -1,
            (s.flags & ESD_PARM) ? s.arg_list : 0, (int32_t)s.record[esd::TYPE],
            (int32_t)ipa_get32(s.record, esd::BYTES), (int32_t)ipa_get32(s.record, esd::OFFSET));
  }
  fprintf(f, "\n\n***  ESD_GLOBAL's\n\n");
  fprintf(f, " idx  name\n");
  fprintf(f, "----------------\n");
  for (size_t i = 1; i < g.globals.size(); ++i) fprintf(f, "%4d  %-10s\n", (int32_t)i, g.globals[i].c_str());
  fprintf(f, "\n\n*** ESD_XREF list\n\n");
  fprintf(f, " node_ix  dict_ix  esd_ix\n");
  fprintf(f, "-------------------------\n");
  // The two reference lists follow the walk order, unlike the tables by index above, so a node
  // outside the order does not appear in them.
  for (CG_NODE_INFO* n = g.first; n; n = n->next) {
    XrefRange h = g.esd_xref_hdr[(size_t)n->node];
    for (int32_t k = h.start; k < h.start + h.count; ++k)
      fprintf(f, "%4d      %4d     %4d\n", n->node, (int32_t)g.esd_xref[(size_t)k].first, g.esd_xref[(size_t)k].second);
  }
  fprintf(f, "\n\n*** DICT_XREF list\n\n");
  fprintf(f, " node_ix  dict_ix  global_ix\n");
  fprintf(f, "----------------------------\n");
  for (CG_NODE_INFO* n = g.first; n; n = n->next) {
    XrefRange h = g.dict_xref_hdr[(size_t)n->node];
    for (int32_t k = h.start; k < h.start + h.count; ++k)
      fprintf(f, "%4d      %4d     %4d\n", n->node, (int32_t)g.dict_xref[(size_t)k].second,
              g.dict_xref[(size_t)k].first);
  }
  fflush(f);
  fclose(f);
}
