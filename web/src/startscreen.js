// The start screen: what the game needs and why, a tap per permission, and, for each one that
// is missing, what to do about it. Estonian, as the game.
const needs = [
  { key: 'location', title: 'Asukoht', why: 'et teada, kus sa külas oled',
    denied: 'Asukoht on keelatud. Luba see brauseri seadetes (luku ikoon aadressiribal → Asukoht → Luba) ja lülita telefonis GPS sisse.',
    unavailable: 'Asukohta ei saa määrata. Lülita telefonis GPS (asukoht) sisse ja proovi uuesti.' },
  { key: 'compass', title: 'Kompass', why: 'et nool näitaks õiget suunda',
    denied: 'Liikumise ja suuna andmed on keelatud. iPhone\'is: Seaded → Safari → Liikumine ja suund, siis laadi leht uuesti.',
    unavailable: 'See telefon või brauser ei anna kompassi andmeid; suunda näitab ainult kaart.' },
  { key: 'camera', title: 'Kaamera', why: 'et näha pilte ja tegelasi enda ümber',
    denied: 'Kaamera on keelatud. Luba see brauseri seadetes (luku ikoon aadressiribal → Kaamera → Luba).',
    unavailable: 'Kaamerat ei leitud või on see mõne teise rakenduse käes.' },
  { key: 'sound', title: 'Heli', why: 'et kuulda tegelaste hääli',
    denied: 'Heli ei saa käivitada. Kontrolli, et telefon poleks hääletu režiimis.',
    unavailable: 'See brauser ei mängi heli.' },
];

export class StartScreen {
  // ask: {location, compass, camera, sound} -> () => Promise<'granted'|'denied'|'unavailable'>
  constructor(root, ask, { resumes }) {
    this.root = root;
    this.ask = ask;
    this.state = {};
    root.innerHTML = '';
    const h = document.createElement('h1');
    h.textContent = 'Rada';
    const intro = document.createElement('p');
    intro.textContent = 'Mängu jaoks on vaja järgmisi lubasid. Puuduta igaühe juures „Luba”.';
    root.append(h, intro);
    this.rows = {};
    for (const need of needs) {
      const row = document.createElement('div');
      row.className = 'need';
      row.dataset.need = need.key;
      const text = document.createElement('div');
      const title = document.createElement('strong');
      title.textContent = need.title;
      const why = document.createElement('span');
      why.textContent = ` — ${need.why}`;
      const status = document.createElement('div');
      status.className = 'status';
      text.append(title, why, status);
      const button = document.createElement('button');
      button.textContent = 'Luba';
      button.addEventListener('click', () => this.request(need.key));
      row.append(text, button);
      root.append(row);
      this.rows[need.key] = { row, status, button, need };
    }
    this.missing = document.createElement('p');
    this.missing.className = 'missing';
    const note = document.createElement('p');
    note.className = 'resume';
    note.textContent = resumes ? 'Salvestatud mäng jätkub sealt, kus see pooleli jäi.' : '';
    this.start = document.createElement('button');
    this.start.className = 'start';
    this.start.textContent = resumes ? 'Jätka' : 'Alusta';
    this.start.addEventListener('click', async () => {
      // One tap asks for everything not asked yet: sound and the compass first, while the tap
      // still counts (iOS allows them only then), location last (its first fix can take a while).
      for (const key of ['sound', 'compass', 'camera', 'location']) if (!this.state[key]) await this.request(key);
      this.close();
    });
    root.append(this.missing, note, this.start);
    root.hidden = false;
  }

  async request(key) {
    const r = this.rows[key];
    r.button.disabled = true;
    let result;
    try {
      result = await this.ask[key]();
    } catch {
      result = 'unavailable';
    }
    this.set(key, result);
    return result;
  }

  set(key, result) {
    const r = this.rows[key];
    this.state[key] = result;
    r.row.dataset.state = result;
    const words = { granted: 'lubatud', denied: 'keelatud', unavailable: 'puudub', waiting: 'ootab asukohta…' };
    r.status.textContent = words[result] || words.unavailable;
    const fine = result === 'granted' || result === 'waiting';
    r.button.disabled = fine;
    r.button.textContent = fine ? '✓' : 'Proovi uuesti';
    const lines = needs.filter((n) => this.state[n.key] && !['granted', 'waiting'].includes(this.state[n.key]))
      .map((n) => `${n.title}: ${this.state[n.key] === 'denied' ? n.denied : n.unavailable}`);
    this.missing.textContent = lines.join('\n');
  }

  close() {
    this.root.hidden = true;
    if (this.onClose) this.onClose();
  }
}
