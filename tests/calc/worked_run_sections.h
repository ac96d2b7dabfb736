#pragma once

// The impedance sections of the reports of the worked runs (golden_* cases),
// from the first empty record before the first heading to the last per-unit
// row, one record a line.

namespace torvela::testing {

// golden_file_metric_bundle2_g2, SURESTE.SAL
inline constexpr const char* MetricBundleSections = R"rpt(



                            RESULTADOS DEL CALCULO

 MATRIZ DE IMPEDANCIA DE LOS CONDUCTORES REALES, PARA EL TRAMO 1, EN ( Ohm/km ):

           ( 0.0968+j 0.6321 0.0493+j 0.3361 0.0493+j 0.2925 0.0493+j 0.2970 0.0493+j 0.3308 )
           (                                                                                 )
           ( 0.0493+j 0.3361 0.0968+j 0.6321 0.0493+j 0.3361 0.0493+j 0.3272 0.0493+j 0.3272 )
           (                                                                                 )
[Z]abcvw = ( 0.0493+j 0.2925 0.0493+j 0.3361 0.0968+j 0.6321 0.0493+j 0.3308 0.0493+j 0.2970 )
           (                                                                                 )
           ( 0.0493+j 0.2970 0.0493+j 0.3272 0.0493+j 0.3308 3.5893+j 1.1883 0.0493+j 0.3277 )
           (                                                                                 )
           ( 0.0493+j 0.3308 0.0493+j 0.3272 0.0493+j 0.2970 0.0493+j 0.3277 3.5893+j 1.1883 )


 MATRIZ DE IMPEDANCIA REDUCIDA DE LOS CONDUCTORES DE FASE, EN (Ohm):

                  ( 25.429+j110.931  16.595+j 53.336  16.595+j 53.336  )
                  (                                                    )
         [Z]abc = ( 16.595+j 53.336  25.429+j110.931  16.595+j 53.336  )
                  (                                                    )
                  ( 16.595+j 53.336  16.595+j 53.336  25.429+j110.931  )


 MATRIZ DE IMPEDANCIAS DE SECUENCIA, EN (Ohm):

                  ( 58.619+j217.601   0.000+j  0.000   0.000+j  0.000  )
                  (                                                    )
         [Z]012 = ( -0.004-j  0.015   8.835+j 57.599   0.000+j  0.000  )
                  (                                                    )
                  ( -0.004-j  0.015   0.000+j  0.000   8.835+j 57.599  )


IMPEDANCIAS DE SECUENCIA POR UNIDAD (BASES: 100.0 MVA Y 220.00 kV):

                  (0.12111+j0.44959 0.00000+j0.00000 0.00000+j0.00000  )
                  (                                                    )
         [Z]012 = (-.00001-j0.00003 0.01825+j0.11901 0.00000+j0.00000  )
                  (                                                    )
                  (-.00001-j0.00003 0.00000+j0.00000 0.01825+j0.11901  )
)rpt";

// golden_kbd_english_g1_not_transposed, TECL1.SAL
inline constexpr const char* EnglishSections = R"rpt(



                            RESULTADOS DEL CALCULO

 MATRIZ DE IMPEDANCIA DE LOS CONDUCTORES REALES, PARA EL TRAMO 1, EN ( Ohm/mi ):

           ( 0.4013+j 1.4129 0.0953+j 0.7434 0.0953+j 0.6610 0.0953+j 0.7030 )
           (                                                                 )
           ( 0.0953+j 0.7434 0.4013+j 1.4129 0.0953+j 0.7434 0.0953+j 0.7672 )
[Z]abcvw = (                                                                 )
           ( 0.0953+j 0.6610 0.0953+j 0.7434 0.4013+j 1.4129 0.0953+j 0.7030 )
           (                                                                 )
           ( 0.0953+j 0.7030 0.0953+j 0.7672 0.0953+j 0.7030 0.6873+j 1.5461 )


 MATRIZ DE IMPEDANCIA REDUCIDA DE LOS CONDUCTORES DE FASE, EN (Ohm):

                  ( 11.135+j 27.968   3.673+j 10.585   3.485+j  9.170  )
                  (                                                    )
         [Z]abc = (  3.673+j 10.585  11.536+j 26.621   3.673+j 10.585  )
                  (                                                    )
                  (  3.485+j  9.170   3.673+j 10.585  11.135+j 27.968  )


 MATRIZ DE IMPEDANCIAS DE SECUENCIA, EN (Ohm):

                  ( 18.490+j 47.744  -0.079-j  0.181  -0.118+j  0.159  )
                  (                                                    )
         [Z]012 = ( -0.119+j  0.155   7.659+j 17.407  -1.210+j  0.689  )
                  (                                                    )
                  ( -0.080-j  0.185   1.202+j  0.703   7.659+j 17.407  )


IMPEDANCIAS DE SECUENCIA POR UNIDAD (BASES: 100.0 MVA Y  69.00 kV):

                  (0.38836+j1.00282 -.00165-j0.00381 -.00247+j0.00334  )
                  (                                                    )
         [Z]012 = (-.00250+j0.00327 0.16086+j0.36561 -.02541+j0.01447  )
                  (                                                    )
                  (-.00168-j0.00388 0.02524+j0.01477 0.16086+j0.36561  )
)rpt";

// golden_cat_33kv_11_68, CAT2.SAL
inline constexpr const char* CatalogueSections = R"rpt(


 MATRIZ DE IMPEDANCIAS DE SECUENCIA, EN (Ohm):

                  (  4.638+j 18.156   0.000+j  0.000   0.000+j  0.000  )
                  (                                                    )
         [Z]012 = ( -0.000-j  0.001   1.489+j  4.134   0.000+j  0.000  )
                  (                                                    )
                  ( -0.000-j  0.001   0.000+j  0.000   1.489+j  4.134  )


IMPEDANCIAS DE SECUENCIA POR UNIDAD (BASES: 100.0 MVA Y  33.00 kV):

                  (0.42588+j1.66725 0.00000+j0.00000 0.00000+j0.00000  )
                  (                                                    )
         [Z]012 = (-.00003-j0.00012 0.13677+j0.37958 0.00000+j0.00000  )
                  (                                                    )
                  (-.00003-j0.00012 0.00000+j0.00000 0.13677+j0.37958  )
)rpt";
}  // namespace torvela::testing
