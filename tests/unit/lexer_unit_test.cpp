// The lexer driver: program units, the construct stack, INCLUDE lines,
// option and directive lines, and the token dumps.
#include "lexer/lexint.h"
#include "tests/unit/lexer_testkit.h"

// Lexes whole small files and checks what comes out for each program unit: the result code,
// tokens, messages, control records and traces. Tests go through lex_file, or call lex_init,
// lex_unit, free_lex_tokens and lex_term in that order where they look at global state before it
// is freed. A result of 1 is a file without a unit, 2 the last unit, and 3 a unit with another
// behind it. Include tests write their own files, and trace tests switch the output on by words in
// fe_debug_list.
TEST_F(LexerTest, EmptyFileLexesNothing) {
  auto units = lex_file("t.f90", "");
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].result, 1);
  EXPECT_TRUE(units[0].tokens.empty());
  EXPECT_TRUE(control_numbers().empty());
}

TEST_F(LexerTest, MissingPrimaryFile) {
  snprintf(file_options.SourceFile.value, sizeof file_options.SourceFile.value, "%s/none.f90", dir.c_str());
  EXPECT_EQ(lex_init(), 0);
}

TEST_F(LexerTest, PresetTokensBeforeTheUnit) {
  set_source("t.f90", "end\n");
  ASSERT_EQ(lex_init(), 1);
  lex_unit();
  // Entry 0 has code 0 and the next two hold the literals "0" and "1"; one_token_index points at
  // the latter. The unit's own tokens therefore begin at 3.
  EXPECT_EQ(unit_first_token, 3);
  EXPECT_EQ(one_token_index, 2);
  EXPECT_EQ(lex_tokens[0].code, 0);
  EXPECT_EQ(lex_tokens[1].code, DIGIT_STRING_TK);
  EXPECT_STREQ(lex_text + lex_tokens[1].text, "0");
  EXPECT_STREQ(lex_text + lex_tokens[2].text, "1");
  EXPECT_EQ(lex_tokens[3].code, END_TK);
  EXPECT_EQ(lex_tokens[lex_index - 1].code, EOF_SYMBOL_TK);
  free_lex_tokens();
  // Index and pointer are both reset, so token indexes kept from this unit mean nothing
  // afterwards.
  EXPECT_EQ(lex_index, 0);
  EXPECT_EQ(lex_tokens, nullptr);
  lex_term();
}

TEST_F(LexerTest, TwoSubroutinesAreTwoUnits) {
  // Blank lines and comments after an END open no unit, so the second result is 2 and not 3.
  auto units = lex_file("t.f90", "subroutine a\nx = 1\nend\n\n! trailing comment\nsubroutine b\nend subroutine b\n\n");
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0].result, 3);
  EXPECT_EQ(units[1].result, 2);
  EXPECT_EQ(units[0].tokens.front(), "SUBROUTINE_TK subroutine");
  EXPECT_EQ(units[1].tokens.front(), "SUBROUTINE_TK subroutine");
  EXPECT_EQ(units[1].tokens[1], "IDENTIFIER_TK b");
  EXPECT_TRUE(messages().empty());
}

TEST_F(LexerTest, EndFollowedOnTheSameLine) {
  auto units = lex_file("t.f90", "subroutine a\nend; subroutine b\nend\n");
  ASSERT_EQ(units.size(), 2u);
  // Column 6 is where the statement after "end;" begins. The message does not stop the split into
  // two units.
  EXPECT_EQ(messages(), toks({"3228 2.6-2.6"}));
}

TEST_F(LexerTest, ProgramAfterAUnitWithoutEnd) {
  // PROGRAM can only open a unit, so it ends the one before it, which has no END. The lexer then
  // backs up and reads the statement again as the start of the next unit, still at position 2.1.
  auto units = lex_file("t.f90", "x = 1\nprogram p\ny = 2\nend program p\n");
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0].result, 3);
  EXPECT_EQ(units[0].tokens, toks({"IDENTIFIER_TK x", "EQUAL_TK =", "DIGIT_STRING_TK 1", "EOS_SYMBOL_TK ",
                                   "EOF_SYMBOL_TK "}));
  EXPECT_EQ(units[1].tokens.front(), "PROGRAM_TK program");
  EXPECT_EQ(units[1].records.front().pos.start, 2u << 8 | 1);
  EXPECT_EQ(units[1].result, 2);
}

TEST_F(LexerTest, ContainsInsertedOnceBeforeTheFirstProcedure) {
  auto units = lex_file("t.f90",
                        "module m\ninterface\nsubroutine i\nend subroutine\nend interface\n"
                        "subroutine a\nend subroutine\nfunction f()\nend function\nend module\n");
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(messages(), toks({"3024 6.1-6.1"}));
  int contains = 0;
  for (auto& t : units[0].tokens) contains += t.rfind("CONTAINS_TK", 0) == 0;
  EXPECT_EQ(contains, 1);
  // The inserted keyword carries no text, hence the bare blank after its name.
  auto at = std::find(units[0].tokens.begin(), units[0].tokens.end(), "CONTAINS_TK ");
  ASSERT_NE(at, units[0].tokens.end());
  EXPECT_EQ(*(at + 1), "EOS_SYMBOL_TK ");
  EXPECT_EQ(*(at + 2), "SUBROUTINE_TK subroutine");
}

TEST_F(LexerTest, EndFunctionWithoutFunctionKeepsTheUnitOpen) {
  // No function is open, so END FUNCTION closes nothing: x = 1 and END PROGRAM still belong to the
  // one unit.
  auto units = lex_file("t.f90", "program p\nend function\nx = 1\nend program\n");
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].result, 2);
}

TEST_F(LexerTest, PureSubroutinesOpenAProcedure) {
  // The prefix must not hide the start of the procedure. Otherwise END SUBROUTINE would have
  // nothing to close and b could not open a second unit.
  auto units = lex_file("t.f90", "pure subroutine a\nend subroutine\nsubroutine b\nend\n");
  ASSERT_EQ(units.size(), 2u);
  EXPECT_TRUE(messages().empty());
}

TEST_F(LexerTest, TokenDump) {
  options("NOMIXED");
  cmd_options.fe_debug_list.value = strdup("LEXDUMP");
  lex_file("t.f90", "x = 10.5e+3_8\nend\n");
  // The columns are token index, name, file, start and end as line and column, and text. The
  // literal takes columns 5 to 11 and its kind 12 to 13, with the underscore counted as part of
  // the kind.
  EXPECT_EQ(listing(),
            "%% LEX\n"
            "[    3]             IDENTIFIER_TK     0       1-  1       1-  1  x\n"
            "[    4]                  EQUAL_TK     0       1-  3       1-  3  =\n"
            "[    5]  REAL_LITERAL_CONSTANT_TK     0       1-  5       1- 11  10.5e+3\n"
            "[    6]         KIND_PARAM_INT_TK     0       1- 12       1- 13  8\n"
            "[    7]             EOS_SYMBOL_TK     0       1- 13       1- 13  \n"
            "[    8]                    END_TK     0       2-  1       2-  3  end\n"
            "[    9]             EOS_SYMBOL_TK     0       2-  3       2-  3  \n"
            "[   10]             EOF_SYMBOL_TK     0       2-  3       2-  3  \n"
            "%% END\n");
}

TEST_F(LexerTest, CompactTokenDump) {
  cmd_options.fe_debug_list.value = strdup("LEXDUMP LEXCOMPACT");
  lex_file("t.f90", "x = 1\nend\n");
  // A compact line has the source line, three letters of the token name and one character of the
  // text, so END_TK with the text "end" prints as "2END e".
  EXPECT_EQ(listing(), "%% LEX\n1IDE x\n1EQU =\n1DIG 1\n1EOS \n2END e\n2EOS \n2EOF \n%% END\n");
}

// ---------------------------------------------------------------------------
// INCLUDE lines.

TEST_F(LexerTest, IncludeQuoted) {
  write_file("inc/part.h", "y = 2\n");
  options("");
  append_str_list(&file_options.include_dirs.value, (dir / "inc/").c_str());
  auto t = tokens_of("x = 1\ninclude 'part.h'\nend\n");
  // The INCLUDE line leaves no token; the statement of the included file stands in its place.
  EXPECT_EQ(t, toks({"IDENTIFIER_TK x", "EQUAL_TK =", "DIGIT_STRING_TK 1", "EOS_SYMBOL_TK ", "IDENTIFIER_TK y",
                     "EQUAL_TK =", "DIGIT_STRING_TK 2", "EOS_SYMBOL_TK ", "END_TK end", "EOS_SYMBOL_TK "}));
  EXPECT_TRUE(messages().empty());
  ASSERT_EQ(msg_file_count(), 2);
  EXPECT_EQ(msg_files[1].parent_file, 0);
  EXPECT_EQ(msg_files[1].parent_line, 2);
  EXPECT_EQ(msg_files[1].records_read, 1);
  // With the INCLUDE line first, the unit's first token comes from the included file and its
  // position carries file 1.
  auto units = lex_file("u.f90", "include 'part.h'\nend\n");
  EXPECT_EQ(units[0].records[0].pos.file, 1u);
}

TEST_F(LexerTest, IncludeSearchPassesOverDirectories) {
  // This makes part.h a directory in a/, which is listed before b/. Opening it as the file would
  // end the search too early.
  write_file("a/part.h/x", "");
  write_file("b/part.h", "y = 2\n");
  append_str_list(&file_options.include_dirs.value, (dir / "a/").c_str());
  append_str_list(&file_options.include_dirs.value, (dir / "b/").c_str());
  auto t = tokens_of("include 'part.h'\nend\n");
  EXPECT_EQ(t.front(), "IDENTIFIER_TK y");
  EXPECT_TRUE(messages().empty());
}

TEST_F(LexerTest, IncludeOfItselfAndOfAMissingFile) {
  write_file("self.h", "include 'self.h'\nz = 3\n");
  auto t = tokens_of("include 'self.h'\ninclude 'none.h'\nend\n");
  EXPECT_EQ(t.front(), "IDENTIFIER_TK z");
  // self.h is already open when its first line asks for it, so that line gets 3011 and reading
  // goes on with z = 3. Messages are listed by file, so the 3019 of the primary file comes first
  // although it arose later.
  EXPECT_EQ(messages(), toks({"3019 2.9-2.16", "1:3011 1.9-1.16"}));
}

TEST_F(LexerTest, IncludeNestingLimit) {
  for (int i = 0; i < 130; ++i)
    write_file("n" + std::to_string(i) + ".h", "include 'n" + std::to_string(i + 1) + ".h'\n");
  // The chain ends in a file that exists, so only its depth can stop it and not a missing file.
  write_file("n130.h", "");
  lex_file("t.f90", "include 'n0.h'\nend\n");
  auto numbers = message_numbers();
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(numbers[0], 3012);
  // The primary file and 128 included ones.
  EXPECT_EQ(msg_file_count(), 129);
}

TEST_F(LexerTest, ConditionalInclude) {
  write_file("c.h", "y = 2\n");
  // The numbers 0 and 300 are rejected with 3021. The number 7 is accepted but not switched on, so
  // its line is passed over without a message.
  EXPECT_EQ(tokens_of("include 'c.h' 0\ninclude 'c.h' 300\ninclude 'c.h' 7\nend\n"),
            toks({"END_TK end", "EOS_SYMBOL_TK "}));
  EXPECT_EQ(messages(), toks({"3021 1.15-1.15", "3021 2.15-2.17"}));
  end_file_messages();
  // Entry 7 of ci_numbers switches on the INCLUDE lines that carry this number.
  file_options.ci_numbers.value[7] = 1;
  EXPECT_EQ(tokens_of("include 'c.h' 7\nend\n", "u.f90").front(), "IDENTIFIER_TK y");
}

TEST_F(LexerTest, IncludeKindPrefix) {
  write_file("c.h", "y = 2\n");
  // Two statements of four tokens each, plus END and its EOS, make 10. The second file is thus
  // included although its kind prefix draws a message.
  EXPECT_EQ(tokens_of("include 1_'c.h'\ninclude 2_'c.h'\nend\n").size(), 10u);
  EXPECT_EQ(messages(), toks({"5001 2.9-2.9"}));
}

TEST_F(LexerTest, IncludeParenthesized) {
  write_file("abc.h", "y = 2\n");
  file_options.ci_numbers.value[5] = 1;
  // (ABC.H) finds abc.h, so a name without quotes is folded. The missing parenthesis is reported
  // as 3020, but that file is read as well; the quoted name is not found.
  auto t = tokens_of("include (ABC.H) 5\ninclude (abc.h\ninclude ('A B C.h')\nend\n");
  EXPECT_EQ(t.size(), 10u);  // two included statements and END
  EXPECT_EQ(messages(), toks({"3020 2.10-2.14", "3019 3.10-3.19"}));
}

// ---------------------------------------------------------------------------
// Option and directive lines.

TEST_F(LexerTest, ProcessLineAppliesToItsUnit) {
  set_source("t.f90", "subroutine a\nend\n@process xref\nsubroutine b\nend\n");
  ASSERT_EQ(lex_init(), 1);
  EXPECT_EQ(lex_unit(), 3);
  // The line stands after the first END, so the first unit must not see the option yet. Calling
  // lex_unit by hand allows this look between the units.
  EXPECT_EQ(file_options.xref.set_by, 0);
  free_lex_tokens();
  EXPECT_EQ(lex_unit(), 2);
  EXPECT_EQ(file_options.xref.set_by, SET_BY_PROCESS);
  EXPECT_EQ(file_options.xref.value, 1);
  free_lex_tokens();
  lex_term();
}

TEST_F(LexerTest, OptionDirectiveAfterTheFirstStatement) {
  lex_file("t.f90", "x = 1\n!ZRQ* options(xref)\n@process source\n@bogus\nend\n");
  // After a statement both ways of setting options come too late: the directive gets 3016,
  // @process gets 3229, and xref stays off. @bogus is no option line at all, so its first
  // character is an ordinary bad symbol.
  EXPECT_EQ(messages(), toks({"3016 2.7-2.13", "3229 3.10-3.15", "3001 4.1-4.1"}));
  EXPECT_EQ(file_options.xref.value, 0);
}

TEST_F(LexerTest, EjectDirectiveWithTheSourceListing) {
  options("SOURCE");
  lex_file("t.f90", "!zrq* eject\n!ZRQ*EJECT\nx = 1\n!ZRQ* print off\n!ZRQ* print on\nend\n");
  // The two eject lines, one in lower case and one without the blank after the star, leave a
  // single CTL_EJECT.
  EXPECT_EQ(control_numbers(), (std::vector<int>{CTL_EJECT, CTL_SOURCE_OFF, CTL_SOURCE_ON, CTL_END_UNIT}));
  end_file_messages();
  options("NOSOURCE");
  // With no source listing the directive logs nothing, and only the record for the end of the unit
  // remains.
  lex_file("u.f90", "!zrq* eject\nend\n");
  EXPECT_EQ(control_numbers(), (std::vector<int>{CTL_END_UNIT}));
}

TEST_F(LexerTest, TriggerDirectivesGoToTheUnitList) {
  set_source("t.f90", "x = 1\n!ZRQ* unroll(4)\ny = 2\nend\n");
  ASSERT_EQ(lex_init(), 1);
  lex_unit();
  ASSERT_EQ(unit_directive_count(), 1);
  UNIT_DIRECTIVE d = unit_directive(0);
  // The text starts right after the star with its blank, hence column 6 behind the five characters
  // of "!ZRQ*".
  EXPECT_STREQ(d.text, " unroll(4)");
  EXPECT_EQ(d.line, 2);
  EXPECT_EQ(d.column, 6);
  // The index names the token that follows the directive. Here that is 7, as x = 1 and its EOS
  // take 3 to 6.
  EXPECT_EQ(lex_tokens[d.token_index].code, IDENTIFIER_TK);
  EXPECT_STREQ(lex_text + lex_tokens[d.token_index].text, "y");
  free_lex_tokens();
  lex_term();
}

TEST_F(LexerTest, SourceformDirective) {
  lex_file("t.f90", "  !ZRQ* SOURCEFORM(FREE)\n!ZRQ* SOURCEFORM FREE\n!ZRQ* SOURCEFORM(FREE) x\nend\n");
  // The indented directive gets 3226. The other two get 3225 at the spot where reading fails: FREE
  // without its parenthesis, and the x after the closing one.
  EXPECT_EQ(messages(), toks({"3226 1.9-1.18", "3225 2.18-2.21", "3225 3.24-3.24"}));
}

TEST_F(LexerTest, EjectStatement) {
  options("SOURCE");
  // A lone eject is used up by the lexer and leaves only a control record. With an equals sign
  // after it the same word is an ordinary name.
  EXPECT_EQ(tokens_of("eject\neject = 1\nend\n"),
            toks({"IDENTIFIER_TK eject", "EQUAL_TK =", "DIGIT_STRING_TK 1", "EOS_SYMBOL_TK ", "END_TK end",
                  "EOS_SYMBOL_TK "}));
  EXPECT_EQ(control_numbers().front(), CTL_EJECT);
}

// ---------------------------------------------------------------------------
// The message queue.

TEST_F(LexerTest, FullQueueKeepsTheSeverity) {
  lex_file("t.f90", "x = " + std::string(70, '?') + "\nend\n");
  // Each question mark draws one message, but the queue holds 64. The other six are not stored,
  // yet they still count in file_msg_counts.
  EXPECT_EQ(message_numbers().size(), 64u);
  EXPECT_EQ(file_msg_counts[SEV_S], 70);
  EXPECT_EQ(file_severity, SEV_S);
}

TEST_F(LexerTest, StandardLevelNotes) {
  options("LANGLVL(77STD)");
  lex_file("t.f90", "x = \"a\" == 'b'\nend\n");
  // The vectors are compared in order, so the sequence of the four notes is fixed as well.
  EXPECT_EQ(message_numbers(), (std::vector<int>{7297, 7285, 7288, 7295}));
}

// Backing up to a PROGRAM statement: its start may lie before the buffered
// text, or its first word may have been rejoined from a continued token.
TEST_F(LexerTest, RewindBeforeTheBufferedText) {
  std::string comments;
  while (comments.size() < 40000) comments += "! filler comment line\n";
  // PROGRAM and its name are more than 40000 bytes apart. Only when the whole statement has been
  // read can the lexer see that it must go back to its start.
  auto units = lex_file("t.f90", "x = 1\nprogram &\n" + comments + "& p\ny = 2\nend\n");
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[1].tokens[0], "PROGRAM_TK program");
  EXPECT_EQ(units[1].tokens[1], "IDENTIFIER_TK p");
  // A filler line has 22 bytes, so passing 40000 takes 1819 of them. The name p is on the line
  // after them, 2 + 1819 + 1 = 1822.
  EXPECT_EQ(units[1].records[1].pos.start >> 8, 2u + 1819u + 1u);
  EXPECT_EQ(units[1].tokens[3], "IDENTIFIER_TK y");
  EXPECT_TRUE(messages().empty());
}

TEST_F(LexerTest, RewindToAStatementWithARejoinedWord) {
  auto units = lex_file("t.f90", "x = 1\nprog&\n&ram p\nend\n");
  ASSERT_EQ(units.size(), 2u);
  // The word stands in one piece nowhere in the source. The full list shows that reading it again
  // neither loses nor doubles a token.
  EXPECT_EQ(units[1].tokens, toks({"PROGRAM_TK program", "IDENTIFIER_TK p", "EOS_SYMBOL_TK ", "END_TK end",
                                   "EOS_SYMBOL_TK ", "EOF_SYMBOL_TK "}));
  EXPECT_EQ(units[1].records[0].pos.start, 2u << 8 | 1);
}

TEST_F(LexerTest, AllocationTrace) {
  cmd_options.fe_debug_list.value = strdup("LEXALLOC");
  // This trace goes to standard output, not to the listing. The capture lasts until after
  // lex_term, because the lines about freeing come from the last two calls.
  testing::internal::CaptureStdout();
  set_source("t.f90", "end\n");
  lex_init();
  lex_unit();
  free_lex_tokens();
  lex_term();
  std::string out = testing::internal::GetCapturedStdout();
  // Addresses change from run to run, so the match stops at 0x. "(nil)" is how glibc prints a null
  // pointer.
  EXPECT_NE(out.find("%% LEX   realloc lex_tokens; bytes: 120; old ptr: (nil); new ptr: 0x"), std::string::npos) << out;
  EXPECT_NE(out.find("%% LEX   free lex_tokens; ptr: 0x"), std::string::npos);
  EXPECT_NE(out.find("%% LEX   free file stack; ptr: 0x"), std::string::npos);
}

TEST_F(LexerTest, DirectiveAndTimingTraces) {
  cmd_options.fe_debug_list.value = strdup("LEXDIRS LEXTIME");
  lex_file("t.f90", "!ZRQ* unroll\nend\n");
  std::string l = listing();
  // The directive precedes the first statement, so its token index is 3, the first of the unit.
  EXPECT_NE(l.find("%% LEX\nDirective entries allocated: 10\nDirective entries buffered:  1\n"
                   "[ idx] file line colm tokn str\n[   0]    0    1    6    3  unroll\n%% LEX END\n"),
            std::string::npos)
      << l;
  // Times vary, so only the labels are matched, apart from the Resegment line, which must read
  // zero.
  EXPECT_NE(l.find("%% LEX Timings\nI/O       :  "), std::string::npos);
  EXPECT_NE(l.find("Resegment :  0.000000\nTotal     :  "), std::string::npos);
}

TEST_F(LexerTest, SourceFormFromTheExtensionOrTheOption) {
  EXPECT_EQ(tokens_of("x = 1\nend\n", "t.F90").size(), 6u);
  EXPECT_TRUE(messages().empty());
  end_file_messages();
  // A ".for" file is read in fixed form.
  EXPECT_EQ(tokens_of("      x = 1\n      end\n", "t.for").size(), 6u);
  EXPECT_TRUE(messages().empty());
  end_file_messages();
  options("FREE");
  // The statements start in column 1, which fixed form could not read as such, so the FREE option
  // has to outweigh the ".f" extension.
  EXPECT_EQ(tokens_of("x = 1\nend\n", "u.f").size(), 6u);
  EXPECT_TRUE(messages().empty());
}

TEST_F(LexerTest, ProgramAtTheStartOfAnIncludeFile) {
  write_file("p.h", "program q\ny = 2\nend\n");
  auto units = lex_file("t.f90", "x = 1\ninclude 'p.h'\n");
  ASSERT_EQ(units.size(), 2u);
  // The three tokens of x = 1, its EOS and the EOF of the unit.
  EXPECT_EQ(units[0].tokens.size(), 5u);
  EXPECT_EQ(units[1].tokens[0], "PROGRAM_TK program");
  // The include file is already open when PROGRAM ends the first unit. Backing up has to stay in
  // that file and return to its very first position.
  EXPECT_EQ(units[1].records[0].pos.file, 1u);
  EXPECT_EQ(units[1].records[0].pos.start, 1u << 8 | 1);
  EXPECT_EQ(units[1].result, 2);
}
