/* The stub's packed sections, added to the default script: the program's
   code and data (everything link-time optimisation produced, and the
   process routine) go to ".ptext" and ".prdata", which the build deflates
   after linking; the program's initialised variables inflate with its
   constants, so that the file needs no data section of its own. What runs
   before they are inflated stays in ".text" and ".rdata": the entry
   routine with the unpacking and its record, the library search
   restriction, the memory routines and the deflate decoder. */
SECTIONS
{
  .ptext BLOCK(__section_alignment__) :
  {
    *.ltrans.o(.text .text$*)
    *entry.cpp.obj(.text .text$*)
  }
  .prdata BLOCK(__section_alignment__) :
  {
    *.ltrans.o(.rdata .rdata$* .data .data$*)
    *entry.cpp.obj(.rdata .rdata$* .data .data$*)
  }
}
INSERT AFTER .text;
