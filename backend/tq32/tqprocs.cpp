// The procedures of a unit and their frames, as both code generators see
// them (tqprocs.h).
#include "backend/tq32/tqprocs.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "zcode/zcrec.h"

namespace {

// The failure at record r: its place and the text.
struct Failed {};

// Fills *err and throws Failed, which the two table-building functions below catch and turn into a
// return of false. A message longer than the buffer is cut.
[[noreturn]] void fail(TqError* err, const TqRecord& r, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
[[noreturn]] void fail(TqError* err, const TqRecord& r, const char* fmt, ...) {
  char buf[300];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  *err = TqError{r.stream, r.offset, buf};
  throw Failed{};
}

}  // namespace

// False for an unknown type code or a size that the kind does not have, and *t is then unchanged.
// The address codes ignore `size` and give 4 bytes.
bool tq_ty_of(uint32_t dt, uint32_t size, TqTy* t) {
  switch (dt) {
    case ZC_DT_INTEGER: case ZC_DT_UNSIGNED:
      if (size != 1 && size != 2 && size != 4 && size != 8) return false;
      *t = {dt == ZC_DT_INTEGER ? TqTy::INT : TqTy::UINT, size};
      return true;
    case ZC_DT_FLOAT:
      if (size != 4 && size != 8 && size != 16) return false;
      *t = {TqTy::FLT, size};
      return true;
    case ZC_DT_COMPLEX:
      // The size covers both parts: 8 is a pair of 4-byte values.
      if (size != 8 && size != 16 && size != 32) return false;
      *t = {TqTy::CPX, size};
      return true;
    case 2: case 3: case ZC_DT_ADDRESS: case 17: case 18: case 19: case 35:
      *t = {TqTy::ADDR, 4};
      return true;
    case ZC_DT_AGGR:
      *t = {TqTy::AGGR, size};
      return true;
    case ZC_DT_VOID:
      *t = {TqTy::VOID, 0};
      return true;
    default:
      return false;
  }
}

bool tq_read_proc_tables(const TqUnit& u, const TqStorage& st, TqProcTables* out, TqError* err) {
  try {
    out->info.assign(st.symbols.size(), TqProcInfo{});
    // The types are collected in a pass of their own, so a procedure record may name a type whose
    // record comes later.
    for (const TqRecord& r : u.records[0]) {
      if (r.opcode != ZC_OP_SYMT) continue;
      TqTy t;
      // A type that tq_ty_of() rejects is kept as an aggregate of its size. It becomes an error
      // only when a procedure returns it.
      if (!tq_ty_of(r.v[7], r.v[3], &t)) t = {TqTy::AGGR, r.v[3]};
      out->types[r.v[0]] = t;
    }
    for (const TqRecord& r : u.records[0]) {
      if (r.opcode != ZC_OP_SYM || r.form != ZC_FORM_BUILDE) continue;
      TqProcInfo& p = out->info[r.v[0]];
      p.has_builde = true;
      p.linkage = r.v[3];
      p.internal = r.v[4];
      p.nargs = r.v[5];
      // Zero means that no result type is given, and p.result keeps its default.
      if (r.v[1] != 0) {
        auto it = out->types.find(r.v[1]);
        if (it == out->types.end()) fail(err, r, "type %u of symbol %u is not defined", r.v[1], r.v[0]);
        p.result = it->second;
        if (p.result.k == TqTy::AGGR) fail(err, r, "procedure %u returns an aggregate", r.v[0]);
      }
    }
  } catch (const Failed&) {
    return false;
  }
  return true;
}

bool tq_scan_procs(const TqUnit& u, const TqStorage& st, const TqProcTables& tables, TqProcs* out,
                   TqError* err) {
  try {
    std::vector<TqProc>& procs = out->procs;
    const auto& rs = u.records[2];
    // An index and not a pointer, since `procs` may move its elements when it grows. It is -1
    // between procedures.
    int open = -1;
    for (size_t i = 0; i < rs.size(); ++i) {
      const TqRecord& r = rs[i];
      if (r.opcode == ZC_OP_ENT) {
        uint32_t id = r.v[0];
        if (id == 0 || id >= st.symbols.size() || st.symbols[id].id == 0)
          fail(err, r, "symbol %u is not defined", id);
        const TqSymbol& s = st.symbols[id];
        if (s.dt != ZC_DT_FUNC) fail(err, r, "ENT of symbol %u, which is not a procedure", id);
        if (out->proc_of_ent.count(id)) fail(err, r, "procedure %u entered twice", id);
        // An ENT while a procedure is open adds an entry point to it. ENT A, ENT B, END A make one
        // TqProc whose first, internal, fmt_eval and is_main come from A, and both symbols map to
        // it in proc_of_ent.
        if (open < 0) {
          procs.push_back(TqProc{});
          open = (int)procs.size() - 1;
          procs[open].first = i;
          procs[open].internal = tables.info[id].internal == 2;
          procs[open].fmt_eval = s.name.rfind("#IO_FMT_EVAL", 0) == 0;
          procs[open].is_main = s.name == "main";
        }
        TqProc& p = procs[open];
        p.ents.push_back(id);
        p.entpos.push_back(i);
        out->proc_of_ent[id] = open;
        std::vector<uint32_t> params;
        // The PSTR records that follow the ENT (hints may stand between).
        for (size_t j = i + 1; j < rs.size(); ++j) {
          int op = rs[j].opcode;
          if (op == ZC_OP_PSTR) params.push_back(rs[j].v[0]);
          else if (op != ZC_OP_LOC && op != ZC_OP_TEST && op != ZC_OP_BB && op != ZC_OP_LEX && op != ZC_OP_PALI &&
                   op != ZC_OP_DEF)
            break;
        }
        // Pushed even when empty, so ents, entpos and params keep the same index for the same
        // entry point.
        p.params.push_back(params);
      } else if (r.opcode == ZC_OP_END) {
        if (open < 0) fail(err, r, "END without ENT");
        // END names the first entry point, whichever others were opened after it.
        if (r.v[0] != procs[open].ents[0])
          fail(err, r, "END of symbol %u in the procedure of symbol %u", r.v[0], procs[open].ents[0]);
        procs[open].last = i;
        open = -1;
      } else if (open < 0) {
        switch (r.opcode) {
          case ZC_OP_BGN: case ZC_OP_LOC: case ZC_OP_DEF: case ZC_OP_TEST: case ZC_OP_BB: case ZC_OP_EB:
          case ZC_OP_ENDP: case ZC_OP_PRIM: case ZC_OP_ARRY: case ZC_OP_REC: case ZC_OP_RMEM:
          case ZC_OP_ENDR: case ZC_OP_TDEF: case ZC_OP_FUNC: case ZC_OP_LEX: case ZC_OP_PALI:
          case ZC_OP_RND:
            break;
          default:
            fail(err, r, "%s outside ENT ... END", zc_name_trimmed(0, r.opcode));
        }
      }
    }
    if (open >= 0) {
      // No record is left to blame, so an empty one is made up whose offset lies just past the
      // last record of the stream.
      TqRecord end{2, 0, 0, 0, 0, {}, 0};
      end.offset = rs.empty() ? 0 : rs.back().offset + rs.back().length;
      fail(err, end, "the procedure of symbol %u has no END", procs[open].ents[0]);
    }
    // Hosts: the nearest procedure before that is not internal.
    int host = -1;
    for (size_t p = 0; p < procs.size(); ++p) {
      // With the procedures A, internal B, internal C and D in this order, B and C both get the
      // index of A. An internal procedure before any other gets -1, which the passes below test
      // for.
      if (!procs[p].internal) {
        host = (int)p;
        continue;
      }
      procs[p].host = host;
    }
    // Frame symbols: automatic data and address slots of each procedure.
    // A heap temporary is not in the frame: the frame holds its block's
    // address.
    for (const TqSymbol& s : st.symbols) {
      if (s.id == 0 || s.place != TQ_NONE || s.dt == ZC_DT_FUNC) continue;
      if (s.storage_class != ZC_MT_AUTO && s.storage_class != ZC_MT_ARG && s.storage_class != ZC_MT_ENV) continue;
      auto it = out->proc_of_ent.find(s.owner);
      if (it == out->proc_of_ent.end()) continue;
      if (s.heap) out->heap_of[(uint32_t)it->second].push_back(s.id);
      else out->owned[(uint32_t)it->second].insert(s.id);
    }
    // An internal procedure that reaches its host's data takes the host's
    // frame; "__getstack" and format functions need the frame too.
    for (size_t p = 0; p < procs.size(); ++p) {
      TqProc& pr = procs[p];
      for (size_t i = pr.first; i <= pr.last; ++i) {
        const TqRecord& r = rs[i];
        if (r.opcode == ZC_OP_CUP && r.v[0] < st.symbols.size() && st.symbols[r.v[0]].name == "__getstack")
          pr.is_host = true;
        if (!pr.internal || pr.host < 0 || r.form != ZC_FORM_BUDR0 || r.opcode == ZC_OP_LDC ||
            r.opcode == ZC_OP_LCA || r.opcode == ZC_OP_ENT || r.opcode == ZC_OP_END)
          continue;
        uint32_t id = r.v[0];
        // A component or an EQUIVALENCE'd name is a place inside its base:
        // the base is what lives in the host's frame.
        if (id < st.symbols.size() && st.symbols[id].place == TQ_INSIDE) id = st.symbols[id].base;
        if (id < st.symbols.size() && out->owned[(uint32_t)pr.host].count(id)) {
          // A format evaluator gets no frame parameter of this kind, but its host is marked all
          // the same.
          pr.frame_param = !pr.fmt_eval;
          procs[pr.host].is_host = true;
        }
      }
      if (pr.fmt_eval && pr.host >= 0) procs[pr.host].is_host = true;
    }
    // An internal procedure that calls another of its host's that takes the
    // frame must have the frame to give it, so takes it as well.
    for (bool more = true; more;) {
      // Repeated until a pass changes nothing, because a caller may stand before its callee. If B
      // calls C, C calls D and D takes the frame, the first pass marks C, the second marks B and
      // the third ends the loop. Marks are only ever set, so it must end.
      more = false;
      for (size_t p = 0; p < procs.size(); ++p) {
        TqProc& pr = procs[p];
        if (!pr.internal || pr.host < 0 || pr.frame_param || pr.fmt_eval) continue;
        for (size_t i = pr.first; i <= pr.last && !pr.frame_param; ++i) {
          const TqRecord& r = rs[i];
          if (r.opcode != ZC_OP_CUP) continue;
          auto pe = out->proc_of_ent.find(r.v[0]);
          if (pe == out->proc_of_ent.end() || pe->second == (int)p) continue;
          const TqProc& callee = procs[pe->second];
          // Only a callee with the same host counts, since the frame handed on is that host's.
          if (callee.frame_param && callee.host == pr.host) {
            pr.frame_param = true;
            more = true;
          }
        }
      }
    }
    // The frame block of each host: its symbols in id order, aligned.
    for (size_t p = 0; p < procs.size(); ++p) {
      TqProc& pr = procs[p];
      if (!pr.is_host) continue;
      uint32_t off = 0;
      for (uint32_t id : out->owned[(uint32_t)p]) {
        const TqSymbol& s = st.symbols[id];
        uint32_t a = tq_alignment(s);
        // Rounds up to the symbol's alignment: offset 5 with alignment 8 becomes (5 + 7) / 8 * 8 =
        // 8.
        off = (off + a - 1) / a * a;
        pr.frame_off[id] = off;
        // A symbol of size 0 still takes one byte, so that no two symbols share an offset.
        off += s.size ? s.size : 1;
      }
      pr.frame_size = off;
    }
  } catch (const Failed&) {
    return false;
  }
  return true;
}

// Climbs the chain of owners until one is an entry point, and gives that procedure's index or -1.
// The test is on the owner, not on `id` itself, and `met` ends the walk if the chain runs in a
// circle.
int tq_dbg_owner(const TqStorage& st, const std::map<uint32_t, int>& proc_of_ent, uint32_t id) {
  std::set<uint32_t> met;
  for (uint32_t s = id; s && s < st.symbols.size() && met.insert(s).second;) {
    uint32_t o = st.symbols[s].owner;
    if (auto pe = proc_of_ent.find(o); pe != proc_of_ent.end()) return pe->second;
    s = o;
  }
  return -1;
}

bool tq_dbg_visible(const TqStorage& st, const std::map<uint32_t, int>& proc_of_ent, const std::vector<int>& host,
                    int cur, uint32_t id) {
  int owner = tq_dbg_owner(st, proc_of_ent, id);
  // A symbol that belongs to no procedure is visible everywhere. Otherwise its owner must be `cur`
  // or a host of it: with host = {-1, 0}, procedure 1 sees the symbols of 0, but 0 does not see
  // those of 1.
  if (owner < 0) return true;
  for (int p = cur, n = 0; p >= 0 && p < (int)host.size() && n < 64; p = host[p], ++n)
    if (p == owner) return true;
  return false;
}

int64_t tq_based_offset(const TqStorage& st, const TqRecord& r) {
  int64_t off = 0;
  const TqSymbol& me = st.symbols[r.v[0]];
  if (r.form == ZC_FORM_BUDR1) {
    // The record's own offset is signed, so 0xFFFFFFFC adds -4. The offsets of the enclosing
    // places are added to it: 4 in the record, 8 for a component and 16 for the component around
    // it make 28.
    off += (int32_t)r.v[1];
    uint32_t at = r.v[0];
    // The count of steps is bounded by the number of symbols, so a circular owner chain cannot
    // hang the walk.
    for (size_t steps = 0; at && steps < st.symbols.size(); ++steps) {
      const TqSymbol& s = st.symbols[at];
      if (s.place != TQ_INSIDE) break;
      off += s.offset;
      at = s.owner;
    }
  } else if (me.place == TQ_INSIDE && me.base < st.symbols.size() && st.symbols[me.base].owner == 0 &&
             st.symbols[me.base].place == TQ_INSIDE) {
    uint32_t at = r.v[0];
    for (size_t steps = 0; at && steps <= st.symbols.size(); ++steps) {
      const TqSymbol& s = st.symbols[at];
      // Added before the test for the base, so the base's own offset is part of the sum.
      off += s.offset;
      if (at == me.base) break;
      at = s.owner;
    }
  }
  return off;
}

TqTy tq_call_result(const TqProcInfo& info, const TqSymbol& s, bool defined, bool* soft) {
  TqTy res = info.result;
  *soft = false;
  // A procedure of this linkage with no result type and no definition is taken to return a 4-byte
  // integer, and *soft tells the caller that this type was assumed and not read from the tables.
  if (res.k == TqTy::VOID && info.linkage == 4 && !defined && s.name != "_krcConcat") {
    res = {TqTy::INT, 4};
    *soft = true;
  }
  // Comes last, so it overrides whatever type the tables gave, and it leaves *soft as it is.
  if (s.name == "_clc") res = {TqTy::INT, 4};
  return res;
}
