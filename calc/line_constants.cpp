// The closing sections of the report: propagation constants and
// characteristic impedances of the sequences, the generalized constants of
// the positive sequence, the natural power and the impulse-wave values of
// every real conductor.

#include <algorithm>
#include <cmath>
#include <complex>
#include "recordio/unit_numbers.h"

#include "calc/calculation.h"
#include "calc/complex_kernels.h"

namespace torvela {
namespace {

// 3.141593 as the program holds it, a little above the float nearest to pi.
constexpr float HalfTurn = 3.141593f;
constexpr float Micro = 0.000001f;
// Travel times per mile: a wave covers a mile in 1.609344 times its time per km.
constexpr float KilometresPerMile = 1.609344f;

float degrees(float radians) { return static_cast<float>(static_cast<long double>(radians) * 180.0L / HalfTurn); }

float modulus(Complex z) { return std::hypot(z.re, z.im); }

float argument(Complex z) { return std::atan2(z.im, z.re); }

Complex principalRoot(Complex z) {
  const std::complex<float> root = std::sqrt(std::complex<float>(z.re, z.im));
  return {root.real(), root.imag()};
}

// jw * C * 10^-6: the shunt admittance in S of a capacitance in uF.
ExtendedComplex shuntAdmittance(Complex capacitance, float angularFrequency) {
  const ExtendedComplex j{0.0L, 1.0L};
  return j * ExtendedComplex{angularFrequency, 0.0L} * extend(capacitance) * ExtendedComplex{Micro, 0.0L};
}

// theta = sqrt(Z * Y), formed as j * Z * w * C * 10^-6.
Complex propagationConstant(Complex impedance, Complex capacitance, float angularFrequency) {
  const ExtendedComplex j{0.0L, 1.0L};
  const ExtendedComplex product = j * extend(impedance) * ExtendedComplex{angularFrequency, 0.0L} *
                                  extend(capacitance) * ExtendedComplex{Micro, 0.0L};
  return principalRoot(roundToFloat(product));
}

// Zc = sqrt(Z / Y); a sequence without capacitance gets a zero impedance.
Complex characteristicImpedance(Complex impedance, Complex capacitance, float angularFrequency) {
  if (capacitance.re == 0.0f && capacitance.im == 0.0f) return {0.0f, 0.0f};
  const Complex admittance = roundToFloat(shuntAdmittance(capacitance, angularFrequency));
  return principalRoot(roundToFloat(scaledDivide(extend(impedance), admittance)));
}

void writePropagationConstants(CalculationContext& context) {
  CalcResults& results = context.results;
  context.io.write(ReportUnit, "(//'CONSTANTES DE PROPAGACION DE SECUENCIA:', ' Omega*Long = Alfa*Long + jBeta*Long'/)");
  for (int s = 0; s < 3; ++s) {
    const Complex theta =
        propagationConstant(results.Z012(s + 1, s + 1), results.C012(s + 1, s + 1), results.AngularFrequency);
    results.propagationConstants[s] = theta;
    context.io.write(ReportUnit, "('Omega*Long(',I1,')= ',F8.5,' /',F7.2,' grad.  =', F8.5,' Neper +j',F8.5,' rad.'/)",
                     int32_t{s}, modulus(theta), degrees(argument(theta)), theta.re, theta.im);
  }
}

void writeCharacteristicImpedances(CalculationContext& context) {
  CalcResults& results = context.results;
  context.io.write(ReportUnit, "(//'IMPEDANCIAS CARACTERISTICAS DE SECUENCIA:'/)");
  for (int s = 0; s < 3; ++s) {
    const Complex zc =
        characteristicImpedance(results.Z012(s + 1, s + 1), results.C012(s + 1, s + 1), results.AngularFrequency);
    results.characteristicImpedances[s] = zc;
    const char* signText = zc.im > 0.0f ? "+j" : "-j";
    context.io.write(ReportUnit, "('Zc(',I1,') = ',F8.3,' /',F6.2,'grad.  =', F8.3,' ',A2,F8.3,' Ohm'/)", int32_t{s},
                     modulus(zc), degrees(argument(zc)), zc.re, signText, std::fabs(zc.im));
  }
}

struct Polar {
  float magnitude;
  float angle;
};

float product(float a, float b) { return static_cast<float>(static_cast<long double>(a) * b); }

// One generalized constant given in polar form, printed with its rectangular
// parts; the angle is not reduced to (-pi, pi].
void writePolarConstant(rio::Io& io, std::string_view format, Polar value) {
  io.write(ReportUnit, format, value.magnitude, degrees(value.angle), product(value.magnitude, std::cos(value.angle)),
           product(value.magnitude, std::sin(value.angle)));
}

void writeGeneralizedConstants(CalculationContext& context) {
  rio::Io& io = context.io;
  const Complex theta = context.results.propagationConstants[1];
  const Complex zc = context.results.characteristicImpedances[1];
  const float a = theta.re;
  const float b = theta.im;
  io.write(ReportUnit, "(//'CONSTANTES GENERALIZADAS PARA LA SECUENCIA DIRECTA:'/)");

  const Complex coshTheta{product(std::cos(b), std::cosh(a)), product(std::sin(b), std::sinh(a))};
  const float coshModulus = modulus(coshTheta);
  const float coshAngle = argument(coshTheta);
  io.write(ReportUnit, "('A = ',F10.5,' /',F8.4,' grad. =',F10.5,'+j',F10.5/)", coshModulus, degrees(coshAngle),
           coshTheta.re, coshTheta.im);

  const Complex sinhTheta{product(std::cos(b), std::sinh(a)), product(std::sin(b), std::cosh(a))};
  const Polar sinhPolar{modulus(sinhTheta), argument(sinhTheta)};
  const Polar zcPolar{modulus(zc), argument(zc)};
  const Polar bConstant{product(sinhPolar.magnitude, zcPolar.magnitude), sinhPolar.angle + zcPolar.angle};
  writePolarConstant(io, "('B = ',F10.5,' /',F8.4,' grad. =',F10.5,'+j',F10.5, ' Ohm'/)", bConstant);
  const Polar cConstant{sinhPolar.magnitude / zcPolar.magnitude, sinhPolar.angle - zcPolar.angle};
  writePolarConstant(io, "('C = ',F10.5,' /',F8.4,' grad. =',F10.5,'+j',F10.5,' S'/)", cConstant);
}

// V^2 / sqrt(L1 / C1) from the positive-sequence inductance and capacitance
// alone: the losses do not enter.
float naturalPower(const CalcResults& results, float nominalVoltage) {
  const float inductance = results.Z012(2, 2).im / results.AngularFrequency;
  const float capacitance = product(results.C012(2, 2).re, Micro);
  const float surgeImpedance = std::sqrt(inductance / capacitance);
  return static_cast<float>(static_cast<long double>(nominalVoltage) * nominalVoltage / surgeImpedance);
}

void writeImpulseWaveValues(CalculationContext& context) {
  const LineData& line = context.line;
  const bool english = line.unitSystem == UnitSystem::English;
  context.io.write(ReportUnit, "( //'PARAMETROS RELACIONADOS CON ONDAS IMPULSIVAS:')");
  const int n = std::clamp<int>(line.conductorCount, 0, MaxConductors);
  for (int k = 1; k <= n; ++k) {
    const float logRatio = std::log(line.imageDistances(k, k) / line.capacitanceDistances(k, k));
    const float surgeImpedance = product(60.0f, logRatio);
    const long double lk = logRatio;
    const float root = std::sqrt(static_cast<float>(200.0L * lk * (1.0L / (18.0L * lk))));
    long double travelTime = static_cast<long double>(root) * line.lineLength;
    if (english) travelTime *= KilometresPerMile;
    context.io.write(ReportUnit,
                     "( /'CONDUCTOR REAL NUMERO ... ... .. ... = ',I9,/ 'IMPEDANCIA DE ONDA IMPULSIVA ... ... = "
                     "',F9.2,' (Ohm)'/ 'TIEMPO DE TRANSITO DE ONDA IMPULSIVA = ',F9.2,' (us)')",
                     int32_t{k}, surgeImpedance, static_cast<float>(travelTime));
  }
}

}  // namespace

void computeLineConstants(CalculationContext& context) {
  writePropagationConstants(context);
  writeCharacteristicImpedances(context);
  writeGeneralizedConstants(context);
  context.results.naturalPower = naturalPower(context.results, context.line.nominalVoltage);
  context.io.write(ReportUnit, "( //'POTENCIA NATURAL ... ... ... ... ... = ',F9.2,' (MW)')", context.results.naturalPower);
  writeImpulseWaveValues(context);
}

}  // namespace torvela
