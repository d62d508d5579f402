# The transfer report a sysop would otherwise write in awk: the peer that
# scripts/bench times tavrik against. It reads a CR LF host log, keeps the
# caller's name, line speed and protocol from the lines that set them, and for
# each transfer line writes a row to a plain and an ANSI report and echoes it.
#
#   mawk -v plain=PLAIN -v ansi=ANSI -f bench/transfers.awk LOG >CONSOLE
BEGIN {
  RS = "\r\n"
  ORS = "\r\n"
  bar = "\263"
  print "\332" dashes(23) "\302" dashes(10) "\302" dashes(7) "\302" dashes(10) "\302" dashes(9) "\302" dashes(6) "\302" dashes(6) "\277" > plain
  printf "%s User Name             %s Protocol %s Baud  %s K-Bytes  %s CPS     %s Dir  %s Eff. %s\r\n", bar, bar, bar, bar, bar, bar, bar, bar > plain
  print "\033[40m\033[2J\033[0;34m\332" dashes(77) "\277" > ansi
}

function dashes(n,    s) {
  s = ""
  while (n-- > 0) s = s "\304"
  return s
}

# The text of rest between the first start and the first end after it, or "".
function between(rest, start, skip, end,    from, to) {
  from = index(rest, start)
  if (from == 0) return ""
  from += skip
  to = index(substr(rest, from), end)
  return to == 0 ? "" : substr(rest, from, to - 1)
}

{
  rest = length($0) > 12 ? substr($0, 13) : ""
  if (index($0, "  User: ") || index(rest, "NewUser: ")) {
    user = between(rest, "User:", 6, " at ")
    baud = between(rest, " at ", 4, " baud")
  }
  if (index(rest, "Download [") || index(rest, "Upload [")) protocol = between(rest, "[", 1, "]")
  if (index(rest, "Download (") || index(rest, "Upload (")) protocol = between(rest, "(", 1, ")")
  if (index(rest, "kilobytes, ")) {
    cps = between(rest, ", ", 2, " cps")
    kilo = between(rest, "loads ", 6, " kilo")
    dir = index($0, " Uploads ") ? "Upld" : "Down"
    eff = baud + 0 > 0 ? int(cps * 1000 / baud + 0.5) : 0
    printf "%s %-21.21s %s %-9.9s%s %5.5s %s %6d K %s %7d %s %s %s %3d%% %s\r\n", bar, user, bar, protocol, bar, baud, bar, kilo, bar, cps, bar, dir, bar, eff, bar > plain
    printf "\033[0;34m%s\033[0;1;33m %-21.21s \033[0;34m%s\033[0;1m %-9.9s\033[0;34m%s\033[0;31m %5.5s \033[0;34m%s\033[0;1;36m %6d K \033[0;34m%s\033[0;1;32m %7d \033[0;34m%s\033[0;1;34m %s \033[0;34m%s\033[0;1;35m %3d%% \033[0;34m%s\r\n", bar, user, bar, protocol, bar, baud, bar, kilo, bar, cps, bar, dir, bar, eff, bar > ansi
    print "Processing: " user " CPS: " cps " Kilo: " kilo " Baud: " baud
    printf "Dir: %s Eff: %4d Prot: %s\r\n\r\n", dir, eff, protocol
  }
}
