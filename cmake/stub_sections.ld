/* The stub's packed sections, added to the default script: the program's
   code and constant data (everything link-time optimisation produced, and
   the process routine) go to ".ptext" and ".prdata", which the build
   deflates after linking. What runs before they are inflated stays in
   ".text" and ".rdata": the entry routine with the unpacking, the library
   search restriction, the memory routines and the deflate decoder. */
SECTIONS
{
  .ptext BLOCK(__section_alignment__) :
  {
    *.ltrans.o(.text .text$*)
    *entry.cpp.obj(.text .text$*)
  }
  .prdata BLOCK(__section_alignment__) :
  {
    *.ltrans.o(.rdata .rdata$*)
    *entry.cpp.obj(.rdata .rdata$*)
  }
}
INSERT AFTER .text;
