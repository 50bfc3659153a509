#pragma once
// The harmonics graph's reader: holding registers 1410 to 1787 in seven paced blocks, dealt out
// into six series of 63 points (word k to series k mod 6 + 1, point k div 6), each point the
// register's whole number of hundredths (the remainder dropped) as a double. Returns 1 once all
// seven blocks are read and the pause after the last has passed; -1 at the first failed block,
// with the points of the blocks before it new and the rest of each series as it was.
int TMP_Vexo_KLV6400_LeerHarmonicos_Total(int Puerto, unsigned char Identidad, char *Telefono, int TCP_Puerto,
                                          char *IP, double Serie1[63], double Serie2[63], double Serie3[63],
                                          double Serie4[63], double Serie5[63], double Serie6[63]);
