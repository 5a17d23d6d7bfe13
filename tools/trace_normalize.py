#!/usr/bin/env python3
# Normalises a trace of drawing calls (rokuro-headless --trace): texts printed
# one after another merged into one, cursor moves and colour changes that
# change nothing before the next text dropped, so that two traces compare by
# what they draw. Usage: tools/trace_normalize.py TRACE
import sys,json
row,col,colour=1,1,None
out=[];pending_print=None
def flush():
    global pending_print
    if pending_print is not None: out.append('printText '+json.dumps(pending_print,ensure_ascii=False)); pending_print=None
pm=None;pc=None  # pending move/colour
for line in open(sys.argv[1],encoding='utf-8'):
    line=line.rstrip('\n'); name=line.split(' ',1)[0]
    if name=='moveTextCursor':
        r,c=map(int,line.split()[1:3]); pm=(r,c); continue
    if name=='setTextColor':
        pc=int(line.split()[1]); continue
    if name in('printText','printLine'):
        t=json.loads(line.split(' ',1)[1])
        if pm and pm!=(row,col): flush(); out.append('moveTextCursor %d %d'%pm); row,col=pm
        if pc is not None and pc!=colour: flush(); out.append('setTextColor %d'%pc); colour=pc
        pm=None;pc=None
        if name=='printLine':
            flush(); out.append(line); row+=1; col=1
        else:
            pending_print=(pending_print or '')+t; col+=len(t.encode('cp932',errors='replace'))
        continue
    flush()
    if name=='clearScreen': row,col=1,1; pm=None
    out.append(line)
flush()
print('\n'.join(out))
